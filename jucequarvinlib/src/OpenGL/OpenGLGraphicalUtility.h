#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// One cubic Bezier segment: start, two control points, end.
struct SCubicSegment
{
    juce::Point<float> start, control1, control2, end;
};

struct STriangle
{
    std::array<juce::Point<float>, 3> points;
};

// Shape, path, texture and frame-buffer drawing of the OpenGL-rendered
// widgets, on the fixed-function pipeline of a compatibility context. The
// caller has made the context current and set up the projection. Geometry
// helpers are pure and usable without a context.
namespace OpenGLGraphicalUtility
{
using Polyline = std::vector<juce::Point<float>>;
using VertexList = std::vector<float>;

// Geometry.
void AddArcPoints(Polyline& points, size_t segments, juce::Point<float> centre, float radius, float startAngle,
                  float endAngle);
int EllipseSegmentCount(float radiusX, float radiusY);
// Outer and inner points of a ring, 2 (n + 1) vertices.
VertexList EllipseRingVertices(juce::Point<float> centre, float radiusX, float radiusY, float thickness);
// Centre then n + 1 rim points.
VertexList EllipseFanVertices(juce::Point<float> centre, float radiusX, float radiusY);
void PathToPolylines(const juce::Path& path, std::vector<Polyline>& polylines);
// 20 points per segment and the last end point; an empty list gives an
// empty polyline.
void FlattenCubics(const std::vector<SCubicSegment>& segments, Polyline& output);
void TriangulatePath(const Polyline& points, VertexList& output, float thickness);
void TriangulateCubicPath(const std::vector<SCubicSegment>& segments, VertexList& output, float thickness);
void AddVertex(VertexList& vertices, juce::Point<float> point);
bool IsPointInTriangles(const std::vector<STriangle>& triangles, juce::Point<float> point);
void PointsToFloats(const Polyline& points, VertexList& output);
VertexList PointsToFloats(const Polyline& points);
// The edge colour of DrawEdgeFade for an opacity.
juce::Colour EdgeFadeColour(float opacity);

// Drawing (context current).
void SetColour(juce::Colour colour);
void SetColour(float red, float green, float blue, float alpha);
void FillArcBand(size_t segments, juce::Colour colour1, juce::Colour colour2, juce::Point<float> centre,
                 float radius1, float radius2, float startAngle, float endAngle);
void DrawEllipse(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY, float thickness);
void FillEllipse(juce::Colour colour, juce::Point<float> centre, float radiusX, float radiusY);
void DrawPolylineGlow(const Polyline& points, juce::Colour lineColour, juce::Colour edgeColour, float width);
void DrawVertexArray(const VertexList& vertices, GLenum primitive);
void DrawTriangleStrip(const VertexList& vertices);
// Even-odd fill through the stencil buffer: the callback draws what shows
// inside the polygon.
void FillPolygonStencil(const VertexList& polygon, const std::function<void()>& fill);
void FillPath(const VertexList& polygon, juce::Rectangle<float> area, juce::Colour colour);
void DrawTriangles(const std::vector<STriangle>& triangles);

// Textures and frame buffers.
int RenderToFrameBuffer(juce::OpenGLFrameBuffer* frameBuffer, juce::Colour clearColour,
                        const std::function<void()>& draw, juce::Rectangle<float> area);
void DrawTexture(GLuint texture, juce::Rectangle<int> area, bool flip, bool clear);
void RenderTextureToTexture(GLuint source, GLuint target, GLuint frameBuffer, juce::Rectangle<int> area, bool flip,
                            bool clear);
void DrawEdgeFade(float width, float height, float bandWidth, float bandHeight, float opacity);
}  // namespace OpenGLGraphicalUtility

}  // namespace Quarvin::JuceQuarvinLib
