/*
 * Checks the geometry helpers on plain vertex lists, without a window or an OpenGL context. Curves
 * and paths become polylines, and polylines become flat float lists of x, y pairs for triangle
 * strips, so expected sizes are counted in floats. The cases also fix what happens to an output
 * list that already holds something: some helpers append to it and others replace it.
 */
#include "OpenGL/OpenGLGraphicalUtility.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib;
namespace GL = Quarvin::JuceQuarvinLib::OpenGLGraphicalUtility;
using Point = juce::Point<float>;

namespace
{

TEST(OpenGLGeometry, ArcPointsRunFromStartToEnd)
{
    GL::Polyline points;
    GL::AddArcPoints(points, 4, {10, 10}, 5, 0.0f, 3.14159265f);
    // Four segments need five points. The third lies at half the angle, pi/2, so at (10, 10 + 5).
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points.front().x, 15.0f, 1e-4f);
    EXPECT_NEAR(points.back().x, 5.0f, 1e-4f);
    EXPECT_NEAR(points[2].y, 15.0f, 1e-4f);
    GL::AddArcPoints(points, 4, {0, 0}, 1, 1.0f, 1.0f);
    EXPECT_EQ(points.size(), 5u) << "start not below end: nothing";
}

TEST(OpenGLGeometry, EllipseSegmentCounts)
{
    // The results fit half the size with a floor of 20: 30 gives 20, 50 gives 25 and 100 gives 50.
    EXPECT_EQ(GL::EllipseSegmentCount(10, 30), 20);
    EXPECT_EQ(GL::EllipseSegmentCount(100, 100), 50);
    EXPECT_EQ(GL::EllipseFanVertices({0, 0}, 100, 100).size(), 2u * 52u);
    const auto ring = GL::EllipseRingVertices({0, 0}, 30, 30, 4);
    // Twenty segments have 21 steps, each with an outer and an inner point. Thickness 4 puts them
    // 2 to either side of radius 30, at 32 and 28.
    ASSERT_EQ(ring.size(), 4u * 21u);
    EXPECT_NEAR(ring[1], 32.0f, 1e-4f) << "first outer point straight above... below the centre";
    EXPECT_NEAR(ring[3], 28.0f, 1e-4f);
    EXPECT_EQ(GL::EllipseRingVertices({0, 0}, 50, 50, 4).size(), 4u * 26u);
}

TEST(OpenGLGeometry, FlattenCubicsGivesTwentyPointsPerSegmentAndTheEnd)
{
    GL::Polyline points{{1, 1}};
    // The point already in the list is replaced. Index 10 is t = 0.5, where x = (0 + 0 + 30 + 10)
    // / 8 = 5 and y = (0 + 30 + 30 + 0) / 8 = 7.5.
    GL::FlattenCubics({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, points);
    ASSERT_EQ(points.size(), 21u);
    EXPECT_EQ(points.front(), Point(0, 0));
    EXPECT_EQ(points.back(), Point(10, 0));
    EXPECT_NEAR(points[10].x, 5.0f, 1e-3f);
    EXPECT_NEAR(points[10].y, 7.5f, 1e-3f);

    GL::FlattenCubics({}, points);
    EXPECT_TRUE(points.empty()) << "an empty list gives an empty polyline";
    GL::VertexList vertices{1.0f};
    GL::TriangulateCubicPath({}, vertices, 2.0f);
    EXPECT_TRUE(vertices.empty());
}

TEST(OpenGLGeometry, TwoPointStrokeIsAQuad)
{
    GL::VertexList vertices;
    GL::TriangulatePath({{0, 0}, {10, 0}}, vertices, 2.0f);
    // Width 2 moves each end by 1 to both sides of the line, giving four vertices.
    const GL::VertexList expected{0, 1, 0, -1, 10, 1, 10, -1};
    ASSERT_EQ(vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(vertices[i], expected[i], 1e-5f) << i;
    GL::TriangulatePath({{0, 0}}, vertices, 2.0f);
    EXPECT_TRUE(vertices.empty());
}

TEST(OpenGLGeometry, ClosedSquareIsMitredAllRound)
{
    GL::VertexList vertices;
    GL::TriangulatePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, vertices, 2.0f);
    ASSERT_EQ(vertices.size(), 5u * 8u) << "four sides and the first again, no bevels";
    // The first corner is mitred: its offset reaches the diagonal.
    EXPECT_NEAR(std::abs(vertices[0]), 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(vertices[1]), 1.0f, 1e-4f);
    // Each side takes 8 floats, so index 32 is where the repeated first side begins.
    EXPECT_NEAR(vertices[32], vertices[0], 1e-4f) << "the strip returns to its start";
    EXPECT_NEAR(vertices[33], vertices[1], 1e-4f);
}

TEST(OpenGLGeometry, SharpTurnIsBevelled)
{
    GL::VertexList vertices;
    GL::TriangulatePath({{0, 0}, {10, 0}, {0, 1}}, vertices, 2.0f);
    // Two segments of 8 floats, and 6 more for the three corners of the bevel.
    EXPECT_EQ(vertices.size(), 2u * 8u + 6u) << "one bevel triangle";
}

TEST(OpenGLGeometry, PathToPolylinesClosesEachSubPath)
{
    juce::Path path;
    path.addRectangle(0, 0, 10, 10);
    path.addRectangle(20, 0, 10, 10);
    std::vector<GL::Polyline> polylines;
    GL::PathToPolylines(path, polylines);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].size(), 5u);
    EXPECT_EQ(polylines[1].size(), 5u);
    EXPECT_EQ(polylines[1].front(), polylines[1].back());
    juce::Path moves;
    moves.startNewSubPath(1, 1);
    GL::PathToPolylines(moves, polylines);
    // Polylines are appended: both rectangles remain, and a sub-path that only moves adds nothing.
    EXPECT_EQ(polylines.size(), 2u);
}

TEST(OpenGLGeometry, PointOnAnEdgeIsInside)
{
    const std::vector<STriangle> triangles{{{Point(0, 0), Point(10, 0), Point(0, 10)}}};
    EXPECT_TRUE(GL::IsPointInTriangles(triangles, {5, 0}));
    EXPECT_TRUE(GL::IsPointInTriangles(triangles, {2, 2}));
    // The long edge is x + y = 10, and 6 + 6 lies beyond it.
    EXPECT_FALSE(GL::IsPointInTriangles(triangles, {6, 6}));
    EXPECT_FALSE(GL::IsPointInTriangles({}, {0, 0}));
}

TEST(OpenGLGeometry, EdgeFadeOpacity)
{
    EXPECT_EQ(GL::EdgeFadeColour(1.5f).getAlpha(), 255);
    EXPECT_EQ(GL::EdgeFadeColour(-1.0f).getAlpha(), 0);
    // Opacity is clamped to 0..1 and then rounded: 0.5 * 255 = 127.5 gives 128.
    EXPECT_EQ(GL::EdgeFadeColour(0.5f).getAlpha(), 128);
}

}  // namespace
