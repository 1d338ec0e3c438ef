// The path reader: the tokenizer's rules, each command with and without its numbers, repetition,
// unknown letters, arcs, and numbers beyond the floating-point range, in tables of text and path.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "App/SvgPath/SvgPath.hpp"
#include "Tests/Support/CaseName.hpp"

using namespace orlix;
using SvgPath::Element;
using SvgPath::Path;
using SvgPath::Point;
using Kind = SvgPath::Element::Kind;

namespace orlix::SvgPath {
void PrintTo(const Element& e, std::ostream* os) {
    const char* names[] = {"move", "line", "cubic", "close"};
    *os << names[static_cast<int>(e.kind)] << "(" << e.to.x << "," << e.to.y << ")";
}
} // namespace orlix::SvgPath

namespace {

Element M(double x, double y) { return {Kind::move, {}, {}, {x, y}}; }
Element L(double x, double y) { return {Kind::line, {}, {}, {x, y}}; }
Element Z(double x, double y) { return {Kind::close, {}, {}, {x, y}}; }
Element C(double x1, double y1, double x2, double y2, double x, double y) {
    return {Kind::cubic, {x1, y1}, {x2, y2}, {x, y}};
}

struct Case {
    const char* text;
    Path path;
};

class Reads : public ::testing::TestWithParam<Case> {};

TEST_P(Reads, ThePath) { EXPECT_EQ(SvgPath::parse(GetParam().text), GetParam().path) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    Texts, Reads,
    ::testing::Values(
        // Numbers repeat the command: after M as lines, relative after a relative m.
        Case{"M 1,2 3,4", {M(1, 2), L(3, 4)}}, Case{"m 1 1 2 2", {M(1, 1), L(3, 3)}},
        // A minus sign starts a new number; an exponent's sign does not.
        Case{"M0 0L10-5", {M(0, 0), L(10, -5)}}, Case{"M 0 0 L 1e1 .5.5", {M(0, 0), L(10, 0.5), L(0.5, 0)}},
        Case{"M 0 0 L 1e-3 2e-3-4", {M(0, 0), L(0.001, 0.002), L(-4, 0)}},
        Case{"M 0 0 L 1.5.5 0", {M(0, 0), L(1.5, 0.5), L(0, 0)}}, Case{"M +2 3", {M(2, 3)}},
        // Unreadable collected texts vanish without a trace.
        Case{"M 1 - 2", {M(1, 2)}}, Case{"M 1 . 2", {M(1, 2)}}, Case{"M 1e 2 3", {M(2, 3)}},
        Case{"M 1+2 3 4", {M(3, 4)}},
        // After Z a number starts an absolute move, also after a relative z.
        Case{"M 1 1 Z 2 2", {M(1, 1), Z(1, 1), M(2, 2)}}, Case{"m 1 1 z 2 2", {M(1, 1), Z(1, 1), M(2, 2)}},
        Case{"M 1 1 L 3 3 Z L 5 5", {M(1, 1), L(3, 3), Z(1, 1), M(1, 1), L(5, 5)}},
        // Missing numbers read as 0, once.
        Case{"M 5 5 L", {M(5, 5), L(0, 0)}},
        Case{"M 1 2 H 4 V 6 h 1 v -1", {M(1, 2), L(4, 2), L(4, 6), L(5, 6), L(5, 5)}},
        Case{"M 1 1 c 1 0 2 0 2 1", {M(1, 1), C(2, 1, 3, 1, 3, 2)}},
        // No command letter: as if the text began with M.
        Case{"3 4 5 6", {M(3, 4), L(5, 6)}},
        // Letters the reader does not know swallow the next token, then every number up to a command.
        Case{"Q L 5 5", {}}, Case{"S 1 1 L 5 5", {M(0, 0), L(5, 5)}},
        Case{"M 1 1 \xC3\xA9 9 9 L 2 2", {M(1, 1), L(2, 2)}},
        // CR LF is one character, no separator: the numbers around it are lost together.
        Case{"M 1 2\r\n3 4 L 5 6", {M(1, 4), L(5, 6)}}, Case{"M 1 2\n3 4", {M(1, 2), L(3, 4)}},
        // Empty, separators only, unreadable only.
        Case{"", {}}, Case{" ,\t\n", {}}, Case{"- . +", {}},
        // Arcs: to the current point nothing; radius 0 a line.
        Case{"M 3 3 A 5 5 0 0 1 3 3", {M(3, 3)}}, Case{"M 3 3 A 0 5 0 0 1 8 3", {M(3, 3), L(8, 3)}},
        // Numbers beyond the floating-point range are dropped like unreadable ones.
        Case{"M 1e999 2 3", {M(2, 3)}}, Case{"M 1 1 L -1e400 4 5", {M(1, 1), L(4, 5)}},
        Case{"M 0 0 L 1e-400 7", {M(0, 0), L(0, 7)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return test::caseName(info.param.text); });

int pieces(const Path& p) {
    int n = 0;
    for (const auto& e : p) n += e.kind == Kind::cubic;
    return n;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct ArcCase {
    const char* text;
    int pieces;
};

class ArcPieces : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcPieces, OnePiecePerQuarterTurnEndingAtTheEndPoint) {
    const Path p = SvgPath::parse(GetParam().text);
    EXPECT_EQ(pieces(p), GetParam().pieces) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Turns, ArcPieces,
                         ::testing::Values(ArcCase{"M 12,2.5 A 9.5,9.5 0 1 1 11.99,2.5 Z", 4},
                                           ArcCase{"M 10 0 A 10 10 0 0 1 0 10", 1},       // a quarter turn
                                           ArcCase{"M 10 0 A 10 10 0 0 1 -0.5 9.987", 2}, // a little more
                                           ArcCase{"M 0 0 A 1 1 0 0 1 10 0", 2},          // a half ellipse
                                           ArcCase{"M 0 0 a 5 5 0 1 0 10 0", 2}),
                         [](const ::testing::TestParamInfo<ArcCase>& info) { return test::caseName(info.param.text); });

TEST(Arc, AQuarterCircleFollowsTheCircle) {
    const Path p = SvgPath::parse("M 10 0 A 10 10 0 0 1 0 10");
    ASSERT_EQ(p.size(), 2u);
    const Element& c = p[1];
    EXPECT_NEAR(c.to.x, 0, 1e-9);
    EXPECT_NEAR(c.to.y, 10, 1e-9);
    // The handles of a quarter circle are 4/3·tan(π/8)·r long, along the tangents.
    const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * 10;
    EXPECT_NEAR(c.c1.x, 10, 1e-9);
    EXPECT_NEAR(c.c1.y, k, 1e-9);
    EXPECT_NEAR(c.c2.x, k, 1e-9);
    EXPECT_NEAR(c.c2.y, 10, 1e-9);
}

TEST(Arc, RadiiTooSmallAreScaledToAHalfEllipse) {
    // Radius 1 cannot span 10: scaled by √Λ to 5, the centre midway, the curve passing 5 below or above.
    const Path p = SvgPath::parse("M 0 0 A 1 1 0 0 1 10 0");
    ASSERT_EQ(pieces(p), 2);
    EXPECT_NEAR(distance(p[1].to, {5, -5}), 0, 1e-9) << p[1].to.x << "," << p[1].to.y;
    EXPECT_NEAR(distance(p[2].to, {10, 0}), 0, 1e-9);
}

TEST(Arc, TheNextCommandStartsAtTheEndPointItself) {
    const Path p = SvgPath::parse("M 12,2.5 A 9.5,9.5 0 1 1 11.99,2.5 l 1 1");
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back().kind, Kind::line);
    EXPECT_NEAR(distance(p.back().to, {12.99, 3.5}), 0, 1e-12);
}

// Numbers at the edge of the floating-point range: the arc's steps overflow or vanish; it draws a line
// to its end point instead, nothing when that end point is not finite, and never more than four pieces.
struct WildArc {
    const char* text;
    Path expected;
};

class WildArcs : public ::testing::TestWithParam<WildArc> {};

TEST_P(WildArcs, ALineOrNothing) { EXPECT_EQ(SvgPath::parse(GetParam().text), GetParam().expected) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(Range, WildArcs,
                         ::testing::Values(WildArc{"M 0 0 A 1e300 1e300 0 0 1 1e300 0", {M(0, 0), L(1e300, 0)}},
                                           WildArc{"M 0 0 A 1e-300 1e-300 0 0 1 1e300 1e300",
                                                   {M(0, 0), L(1e300, 1e300)}},
                                           WildArc{"M 0 0 A 1e-200 1e-200 0 1 1 5 0", {M(0, 0), L(5, 0)}},
                                           WildArc{"M 1e308 0 a 5 5 0 0 1 1e308 0", {M(1e308, 0)}},
                                           WildArc{"M 0 0 A 5 5 1e308 0 1 3 4", {M(0, 0), L(3, 4)}}),
                         [](const ::testing::TestParamInfo<WildArc>& info) { return test::caseName(info.param.text); });

TEST(Arc, WildRotationStillDrawsAtMostFourPieces) {
    // A rotation of 1e300 degrees has a finite sine and cosine: a real arc, within one turn.
    const Path p = SvgPath::parse("M 0 0 A 5 5 1e300 0 1 3 4");
    EXPECT_GE(pieces(p), 1);
    EXPECT_LE(pieces(p), 4);
    EXPECT_NEAR(distance(p.back().to, {3, 4}), 0, 1e-9);
}

} // namespace
