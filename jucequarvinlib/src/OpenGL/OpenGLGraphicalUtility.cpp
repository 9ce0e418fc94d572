/*
 * Builds flat x, y float lists on the CPU for arcs, ellipses, curves and thick lines, and draws
 * them through OpenGL's fixed-function calls. Points come from AddArcPoints, PathToPolylines or
 * FlattenCubics, TriangulatePath widens a polyline into a triangle strip, and DrawVertexArray
 * hands such lists to the driver. The geometry functions need no context; the drawing ones need a
 * current context that still offers immediate mode and the matrix stack. They share the context's
 * state, so the current colour, matrices and blending left by one call act on the next.
 */
#include "OpenGL/OpenGLGraphicalUtility.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::OpenGLGraphicalUtility
{

using namespace juce::gl;
using Point = juce::Point<float>;

namespace
{
constexpr float kTwoPi = 6.2831855f;

// The vector must not be zero: 0 / 0 gives NaN, which would spread into the vertices built from
// it. For the line functions this means that neighbouring points have to differ.
Point Normalised(Point v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return {v.x / length, v.y / length};
}

// A quarter turn from x towards y: (1, 0) becomes (0, 1). The signs in the join code below depend
// on this direction.
Point Perp(Point v)
{
    return {-v.y, v.x};
}

float Dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

void Vertex(Point p)
{
    glVertex2f(p.x, p.y);
}

// The mitre offset at a join between directions a and b, or the plain
// offset of b when the turn is too sharp.
Point JoinOffset(Point a, Point b, float halfThickness, bool& mitred)
{
    // For unit vectors the dot product is the cosine of the turn, so -0.75 allows turns up to
    // about 139 degrees. The mitre length grows without limit as the turn nears 180 degrees; this
    // bound keeps it below about 2.83 half thicknesses.
    mitred = Dot(a, b) >= -0.75f;
    if (!mitred)
        return Perp(b) * halfThickness;
    const Point m = Normalised(a + b);
    // Dividing by the cosine of half the turn keeps both edges at the full half thickness from the
    // line. For a right angle Dot(m, b) is 0.707, so the offset is 1.41 times halfThickness long.
    return Perp(m) * (halfThickness / Dot(m, b));
}
}  // namespace

// ---- geometry

void AddArcPoints(Polyline& points, size_t segments, Point centre, float radius, float startAngle, float endAngle)
{
    // Points are appended, so what the caller already has in the list stays. A full arc adds
    // segments + 1 points because both ends are included.
    points.reserve(points.size() + segments + 1);
    // Written as a negated comparison so that a NaN angle also ends here; an empty or backward arc
    // adds nothing.
    if (!(startAngle < endAngle) || segments == 0)
        return;
    const float inverse = 1.0f / float(segments);
    for (size_t i = 0; i <= segments; ++i)
    {
        const float angle = float(i) * (endAngle - startAngle) * inverse + startAngle;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
}

// Half the larger radius, but at least 20, and the fraction is cut off. A radius of 30 gives 20
// segments and a radius of 100 gives 50; the floor applies up to a radius of 40.
int EllipseSegmentCount(float radiusX, float radiusY)
{
    return int(std::max(0.5f * std::max(radiusX, radiusY), 20.0f));
}

namespace
{
// Calls emit(s, c) for n + 1 steps of the unit vector turning from (0, 1).
template <typename Emit>
void TurnUnitVector(int segments, Emit emit)
{
    // The sine and cosine are computed once and each step rotates the previous vector by the angle
    // sum formulas. The loop includes the index segments, so the last vector returns to the first,
    // up to rounding, and closes the outline.
    const float step = kTwoPi / float(segments);
    const float sinStep = std::sin(step), cosStep = std::cos(step);
    float s = 0.0f, c = 1.0f;
    for (int i = 0; i <= segments; ++i)
    {
        emit(s, c);
        // The new sine is held aside because the next line still needs the old s.
        const float nextS = s * cosStep + c * sinStep;
        c = c * cosStep - s * sinStep;
        s = nextS;
    }
}
}  // namespace

// Each step yields an outer and then an inner point, the pairing a quad strip expects. With radii
// of 100 and a thickness of 2, n is 50 and the rim runs between 101 and 99, in 4 * 51 = 204
// floats.
VertexList EllipseRingVertices(Point centre, float radiusX, float radiusY, float thickness)
{
    const int n = EllipseSegmentCount(radiusX, radiusY);
    const float h = thickness / 2.0f;
    VertexList vertices;
    vertices.reserve(size_t(4 * (n + 1)));
    TurnUnitVector(n, [&](float s, float c) {
        vertices.insert(vertices.end(), {centre.x + s * (radiusX + h), centre.y + c * (radiusY + h),
                                         centre.x + s * (radiusX - h), centre.y + c * (radiusY - h)});
    });
    return vertices;
}

VertexList EllipseFanVertices(Point centre, float radiusX, float radiusY)
{
    const int n = EllipseSegmentCount(radiusX, radiusY);
    VertexList vertices;
    // The centre plus n + 1 rim points, two floats each: 44 floats for the minimum of 20 segments.
    vertices.reserve(size_t(2 * (n + 2)));
    vertices.insert(vertices.end(), {centre.x, centre.y});
    TurnUnitVector(n, [&](float s, float c) {
        vertices.insert(vertices.end(), {centre.x + s * radiusX, centre.y + c * radiusY});
    });
    return vertices;
}

void PathToPolylines(const juce::Path& path, std::vector<Polyline>& polylines)
{
    if (path.isEmpty())
        return;
    juce::PathFlatteningIterator it(path);
    bool startNew = true;
    while (it.next())
    {
        if (startNew)
            polylines.emplace_back();
        polylines.back().emplace_back(it.x1, it.y1);
        // A step normally contributes only its start, as the next step begins at its end. The
        // closing step has no successor in its outline, so its end is added too; the polyline then
        // finishes on its starting point, which TriangulatePath takes as the mark of a closed
        // line.
        if (it.closesSubPath)
            polylines.back().emplace_back(it.x2, it.y2);
        startNew = it.closesSubPath;
    }
}

void FlattenCubics(const std::vector<SCubicSegment>& segments, Polyline& output)
{
    output.clear();
    // Nothing to flatten: there is no last end point either.
    if (segments.empty())
        return;
    output.reserve(20 * segments.size() + 1);
    for (const auto& segment : segments)
    {
        int steps = 0;
        // Adding 0.05f repeatedly is not exact, so t might still be just under 1 after 20
        // additions. The step count caps each segment at 20 points, matching the reserve above.
        for (float t = 0.0f; t < 1.0f && steps < 20; t += 0.05f, ++steps)
        {
            const float u = 1.0f - t;
            const float b0 = u * u * u, b1 = 3.0f * u * u * t, b2 = 3.0f * u * t * t, b3 = t * t * t;
            output.emplace_back(b0 * segment.start.x + b1 * segment.control1.x + b2 * segment.control2.x +
                                    b3 * segment.end.x,
                                b0 * segment.start.y + b1 * segment.control1.y + b2 * segment.control2.y +
                                    b3 * segment.end.y);
        }
    }
    // Segment ends are not emitted in the loop because the next segment is taken to start there.
    // Only the last one is missing: two segments give 20 + 20 + 1 = 41 points.
    output.push_back(segments.back().end);
}

void AddVertex(VertexList& vertices, Point point)
{
    vertices.push_back(point.x);
    vertices.push_back(point.y);
}

// Produces a triangle strip. The list is padded with a neighbour at each end so that each segment
// sees the directions before and after it. The open line (0, 0), (10, 0) with a thickness of 2
// gives (0, 1), (0, -1), (10, 1), (10, -1). Fewer than two points leave the output empty.
void TriangulatePath(const Polyline& points, VertexList& output, float thickness)
{
    output.clear();
    if (points.size() < 2)
        return;
    const float h = thickness / 2.0f;
    const size_t n = points.size();
    const bool closed = n > 2 && points.front().getDistanceFrom(points.back()) < 1e-4f;
    Polyline q = points;
    size_t segments = 0;
    if (closed)
    {
        // Wraps the neighbours around and repeats the first segment, which closes the final join.
        // For A B C A the padded list is C A B C A B C, and the four segments are AB, BC, CA and
        // AB.
        q.back() = q.front();
        q.push_back(points[1]);
        q.push_back(points[2]);
        q.insert(q.begin(), points[n - 2]);
        segments = n;
    }
    else
    {
        // Extending the line straight on past both ends makes the end joins turn by zero, so the
        // ends are cut square.
        q.push_back(points[n - 1] * 2.0f - points[n - 2]);
        q.insert(q.begin(), points[0] * 2.0f - points[1]);
        segments = n - 1;
    }
    output.reserve(segments * 10);
    for (size_t i = 1; i <= segments; ++i)
    {
        const Point p0 = q[i - 1], p1 = q[i], p2 = q[i + 1], p3 = q[i + 2];
        const Point a = Normalised(p1 - p0), b = Normalised(p2 - p1), c = Normalised(p3 - p2);
        bool mitred = false;
        const Point offset1 = JoinOffset(a, b, h, mitred);
        if (!mitred)
        {
            // The sign of the cross product tells the side of the turn. When it is negative the
            // outer side lies along +Perp, otherwise along -Perp; the three extra vertices fill
            // the wedge on that side, where no mitre is drawn.
            const bool clockwise = a.x * b.y - a.y * b.x < 0.0f;
            if (clockwise)
            {
                AddVertex(output, p1 + Perp(a) * h);
                AddVertex(output, p1 + Perp(b) * h);
            }
            else
            {
                AddVertex(output, p1 - Perp(b) * h);
                AddVertex(output, p1 - Perp(a) * h);
            }
            AddVertex(output, p1);
        }
        bool endMitred = false;
        // The next pass computes its starting offset from the same two directions, so adjoining
        // segments meet in identical edge points without a crack.
        const Point offset2 = JoinOffset(b, c, h, endMitred);
        AddVertex(output, p1 + offset1);
        AddVertex(output, p1 - offset1);
        AddVertex(output, p2 + offset2);
        AddVertex(output, p2 - offset2);
    }
}

void TriangulateCubicPath(const std::vector<SCubicSegment>& segments, VertexList& output, float thickness)
{
    Polyline points;
    FlattenCubics(segments, points);
    TriangulatePath(points, output, thickness);
}

// Solves point = origin + u * v0 + v * v1 for each triangle. For (0, 0), (4, 0), (0, 4) and the
// point (1, 1), u and v are both 0.25 and their sum 0.5, so it is inside. Edges count as inside,
// either winding works, and an empty list gives false.
bool IsPointInTriangles(const std::vector<STriangle>& triangles, Point point)
{
    for (const auto& triangle : triangles)
    {
        const Point origin = triangle.points[0];
        const Point v0 = triangle.points[2] - origin, v1 = triangle.points[1] - origin, v2 = point - origin;
        const float d00 = Dot(v0, v0), d01 = Dot(v0, v1), d02 = Dot(v0, v2), d11 = Dot(v1, v1), d12 = Dot(v1, v2);
        const float denominator = d00 * d11 - d01 * d01;
        // A triangle without area would divide by zero, so it is passed over and can contain
        // nothing.
        if (denominator == 0.0f)
            continue;
        const float u = (d11 * d02 - d01 * d12) / denominator;
        const float v = (d00 * d12 - d01 * d02) / denominator;
        if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f)
            return true;
    }
    return false;
}

// Clearing keeps the capacity, so a caller that passes the same list again usually avoids a new
// allocation; the overload below builds a fresh list per call.
void PointsToFloats(const Polyline& points, VertexList& output)
{
    output.clear();
    output.reserve(points.size() * 2);
    for (const auto& p : points)
        AddVertex(output, p);
}

VertexList PointsToFloats(const Polyline& points)
{
    VertexList output;
    PointsToFloats(points, output);
    return output;
}

juce::Colour EdgeFadeColour(float opacity)
{
    return juce::Colours::black.withAlpha(opacity);
}

// ---- drawing

void SetColour(juce::Colour colour)
{
    // Scales the 8-bit channels to 0 to 1. The colour stays current in the context, and
    // DrawVertexArray, DrawTriangleStrip and DrawTriangles rely on it because they set none
    // themselves.
    glColor4f(float(colour.getRed()) / 255.0f, float(colour.getGreen()) / 255.0f, float(colour.getBlue()) / 255.0f,
              float(colour.getAlpha()) / 255.0f);
}

void SetColour(float red, float green, float blue, float alpha)
{
    glColor4f(red, green, blue, alpha);
}

void FillArcBand(size_t segments, juce::Colour colour1, juce::Colour colour2, Point centre, float radius1,
                 float radius2, float startAngle, float endAngle)
{
    glBegin(GL_QUADS);
    Polyline inner, outer;
    AddArcPoints(inner, segments, centre, radius1, startAngle, endAngle);
    AddArcPoints(outer, segments, centre, radius2, startAngle, endAngle);
    // The number of points depends only on segments and the angles, not on the radius, so this
    // check on inner covers the indexing of outer too.
    if (inner.size() >= 2)
    {
        for (size_t i = 0; i + 1 < inner.size(); ++i)
        {
            // The corners go along the inner arc and back along the outer one, so the quad does
            // not cross itself. Setting the colour per edge makes GL blend from colour1 to colour2
            // across the band.
            SetColour(colour1);
            Vertex(inner[i]);
            Vertex(inner[i + 1]);
            SetColour(colour2);
            Vertex(outer[i + 1]);
            Vertex(outer[i]);
        }
    }
    glEnd();
}

void DrawVertexArray(const VertexList& vertices, GLenum primitive)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    // Stride 0 means tightly packed pairs. The pointer refers to client memory only while no
    // buffer is bound to GL_ARRAY_BUFFER; with one bound it would be read as an offset. The draw
    // call reads the data before returning, so a temporary list is enough.
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(primitive, 0, GLsizei(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawEllipse(juce::Colour colour, Point centre, float radiusX, float radiusY, float thickness)
{
    const VertexList vertices = EllipseRingVertices(centre, radiusX, radiusY, thickness);
    SetColour(colour);
    DrawVertexArray(vertices, GL_QUAD_STRIP);
}

void FillEllipse(juce::Colour colour, Point centre, float radiusX, float radiusY)
{
    const VertexList vertices = EllipseFanVertices(centre, radiusX, radiusY);
    SetColour(colour);
    DrawVertexArray(vertices, GL_TRIANGLE_FAN);
}

void DrawPolylineGlow(const Polyline& points, juce::Colour lineColour, juce::Colour edgeColour, float width)
{
    const size_t n = points.size();
    if (n < 3)
        return;
    glBegin(GL_QUAD_STRIP);
    for (size_t i = 0; i < n; ++i)
    {
        SetColour(lineColour);
        Vertex(points[i]);
        SetColour(edgeColour);
        // The first and last points are taken to coincide, so the neighbour beyond either end is
        // the second point from the other end. An open line would get wrong directions at its
        // ends.
        const Point previous = i == 0 ? points[n - 2] : points[i - 1];
        const Point next = i == n - 1 ? points[1] : points[i + 1];
        const Point d1 = Normalised(points[i] - previous), d2 = Normalised(next - points[i]);
        const Point s = Normalised(d1 + d2);
        // Steps to the -Perp side of the averaged direction: heading along (1, 0), the faded edge
        // lies at (0, -width). The glow is therefore on one side only, and reversing the point
        // order moves it to the other.
        glVertex2f(points[i].x + s.y * width, points[i].y - s.x * width);
    }
    glEnd();
}

void DrawTriangleStrip(const VertexList& vertices)
{
    DrawVertexArray(vertices, GL_TRIANGLE_STRIP);
}

// Fills concave or self-crossing outlines by the even-odd rule. The first pass writes only the
// stencil, the second lets fill paint where the count was odd. The target needs a stencil buffer.
void FillPolygonStencil(const VertexList& polygon, const std::function<void()>& fill)
{
    if (polygon.empty())
        return;
    glEnable(GL_STENCIL_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // GL_NEVER fails each fragment, so the stencil operation runs but no colour is written. Each
    // fan triangle inverts the pixels it covers: one covering gives set bits, two give zero again,
    // which cancels the parts of the fan outside the outline.
    glStencilFunc(GL_NEVER, 0, 1);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    DrawVertexArray(polygon, GL_TRIANGLE_FAN);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    // Zeroing a pixel once it is painted makes later overlaps within the same fill fail the test,
    // so a translucent colour is not blended twice.
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    fill();
    glDisable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void FillPath(const VertexList& polygon, juce::Rectangle<float> area, juce::Colour colour)
{
    FillPolygonStencil(polygon, [&] {
        SetColour(colour);
        glRectf(area.getX(), area.getY(), area.getRight(), area.getBottom());
    });
}

void DrawTriangles(const std::vector<STriangle>& triangles)
{
    glBegin(GL_TRIANGLES);
    for (const auto& triangle : triangles)
        for (const auto& p : triangle.points)
            Vertex(p);
    glEnd();
}

// ---- textures and frame buffers

int RenderToFrameBuffer(juce::OpenGLFrameBuffer* frameBuffer, juce::Colour clearColour,
                        const std::function<void()>& draw, juce::Rectangle<float> area)
{
    // A null buffer returns -1 without calling draw. An invalid one still runs draw, but the
    // zero-sized viewport and scissor box keep it from changing pixels, and the result is 0.
    if (frameBuffer == nullptr)
        return -1;
    const bool valid = frameBuffer->isValid();
    int width = 0, height = 0;
    if (valid)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getFrameBufferID());
        width = frameBuffer->getWidth();
        height = frameBuffer->getHeight();
    }
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Only the size of area is used, as the extent of the drawing units; an empty area means one
    // unit per pixel. An area of 100 x 50 on a 200 x 100 buffer makes each unit two pixels wide.
    const bool useArea = area.getWidth() > 0.0f && area.getHeight() > 0.0f;
    glOrtho(0.0, useArea ? double(area.getWidth()) : double(width), 0.0,
            useArea ? double(area.getHeight()) : double(height), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(clearColour.getFloatRed(), clearColour.getFloatGreen(), clearColour.getFloatBlue(),
                 clearColour.getFloatAlpha());
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    int result = 0;
    if (valid)
    {
        result = int(frameBuffer->getTextureID());
        // Binds framebuffer 0, not whichever was bound before the call. The viewport, scissor
        // test, matrices and blending also stay as set here, so the caller has to set its own
        // afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    return result;
}

void DrawTexture(GLuint texture, juce::Rectangle<int> area, bool flip, bool clear)
{
    const float w = float(area.getWidth()), h = float(area.getHeight());
    // glOrtho multiplies the current matrix and does not replace it, so the caller has to load the
    // identity first, as RenderTextureToTexture does.
    glOrtho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (clear)
        glClear(GL_COLOR_BUFFER_BIT);
    // Without flip the corners map straight, (0, 0) to (0, 0). With flip p and q swap, so (0, 0)
    // samples (1, 1) and the picture is mirrored along both axes, which is a half turn.
    const float p = flip ? 1.0f : 0.0f;
    const float q = flip ? 0.0f : 1.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(p, p);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(p, q);
    glVertex2f(0.0f, h);
    glTexCoord2f(q, q);
    glVertex2f(w, h);
    glTexCoord2f(q, p);
    glVertex2f(w, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void RenderTextureToTexture(GLuint source, GLuint target, GLuint frameBuffer, juce::Rectangle<int> area, bool flip,
                            bool clear)
{
    glActiveTexture(GL_TEXTURE0);
    glPushMatrix();
    glLoadIdentity();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glBindTexture(GL_TEXTURE_2D, target);
    // The default minifying filter expects mipmaps. This texture gets level 0 only, and GL_LINEAR
    // makes it complete without them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Passing nullptr allocates storage of the area's size and discards what target held, so
    // source and target must be different textures.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, area.getWidth(), area.getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    DrawTexture(source, area, flip, clear);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopMatrix();
}

void DrawEdgeFade(float width, float height, float bandWidth, float bandHeight, float opacity)
{
    const juce::Colour edge = EdgeFadeColour(opacity);
    // Transparent black, so between edge and inner only the alpha changes. The fade shows only
    // with blending enabled, which the caller provides.
    const juce::Colour inner(0x00000000u);
    const auto quad = [&](Point a, Point b, Point c, Point d) {
        glBegin(GL_QUADS);
        SetColour(edge);
        Vertex(a);
        Vertex(b);
        SetColour(inner);
        Vertex(c);
        Vertex(d);
        glEnd();
    };
    // The first two points of each quad lie on the border and the last two inside, in circular
    // order. The four bands overlap in the corners, which are therefore blended twice and come out
    // darker.
    quad({0, 0}, {0, height}, {bandWidth, height}, {bandWidth, 0});
    quad({width, 0}, {width, height}, {width - bandWidth, height}, {width - bandWidth, 0});
    quad({0, 0}, {width, 0}, {width, bandHeight}, {0, bandHeight});
    quad({0, height}, {width, height}, {width, height - bandHeight}, {0, height - bandHeight});
}

}  // namespace Quarvin::JuceQuarvinLib::OpenGLGraphicalUtility
