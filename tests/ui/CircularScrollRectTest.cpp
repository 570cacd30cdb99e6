/*
 * Checks a scrolling list that gives cells only to the items in view and passes those cells on as
 * it moves. Make builds the view, the list and a callback that logs fills; the tests then show,
 * drag, throw or glide the list and compare its cells with what arithmetic on the constants says
 * is visible. CheckCells judges the state at one moment, while CheckFills judges the change since
 * its last call, so it has to run after each step that can move cells. The parameterised tests
 * repeat this for both directions and for tables of counts and start indices.
 */
#include "ListFixture.h"

#include "ui/CircularScrollRect.h"

#include <cmath>
#include <map>
#include <set>

using namespace pv;
using namespace pv::test;

namespace {

constexpr float kCell = 200, kGap = 20, kTop = 10, kBottom = 30;
constexpr Vec2 kPlane{880, 1200};

// The list is null until Make has run, so a test calls Make before the other helpers. These reduce
// both directions to one distance along the scroll axis.
class CircularScrollRectTest : public ListFixture {
protected:
    // A horizontal list gets the plane with its sides swapped, so either way it is 1200 along and
    // 880 across, and the same expected numbers hold.
    void Make(e_Direction direction, int row) {
        const bool vertical = direction == e_Direction::Vertical;
        MakeView(vertical ? kPlane : Vec2{kPlane.y, kPlane.x}, vertical);
        list = view->AddComponent<CircularScrollRect>();
        list->m_Direction = direction;
        list->m_Row = row;
        list->m_Spacing = kGap;
        list->Top = kTop;
        list->Bottom = kBottom;
        list->SetCellTemplate([](Node* parent) { return MakeCell(parent, {kCell, kCell}); });
        list->Init([this](Node* cell, int index) { fills.push_back({cell, index}); });
    }
    bool Vertical() const { return list->m_Direction == e_Direction::Vertical; }
    // Positive is further into the list: a vertical list scrolls on by moving its content up, a
    // horizontal one by moving it left.
    float Along(Vec2 v) const { return Vertical() ? v.y : -v.x; }
    float PlaneLength() const { return Vertical() ? view->Size().y : view->Size().x; }
    // Where the cell's leading edge is, measured into the plane from its leading edge.
    float Depth(const CellInfo& e) const {
        return Vertical() ? -(content->anchoredPosition.y + e.pos.y) : content->anchoredPosition.x + e.pos.x;
    }
    // Strict at both ends: a cell that only touches the plane's edge, at depth 1200 or -200, is
    // not required, though CheckCells accepts one there.
    bool Intersects(const CellInfo& e) const { return Depth(e) < PlaneLength() && Depth(e) > -kCell; }

    // Every item in view has its own cell at its place and no other item has one; returns the cells
    // by item.
    std::map<int, Node*> CheckCells() {
        std::map<int, Node*> shown;
        std::set<Node*> used;
        for (const CellInfo& e : list->CellInfos()) {
            Node* cell = e.obj.Get();
            if (Intersects(e)) {
                EXPECT_NE(cell, nullptr) << "item " << e.Index << " is in view without a cell";
            }
            // EXPECT_NE does not end the test, so a missing cell is skipped here before it is
            // dereferenced.
            if (!cell) continue;
            EXPECT_GE(Depth(e), -kCell) << "item " << e.Index << " kept a cell above the plane";
            EXPECT_LE(Depth(e), PlaneLength()) << "item " << e.Index << " kept a cell below the plane";
            EXPECT_TRUE(cell->ActiveSelf());
            EXPECT_EQ(cell->anchoredPosition, (Vec2{e.pos.x, e.pos.y}));
            EXPECT_EQ(cell->Name(), std::to_string(e.Index));
            EXPECT_TRUE(used.insert(cell).second) << "a cell shows two items";
            shown[e.Index] = cell;
        }
        EXPECT_EQ(LiveCells().size(), shown.size()) << "active cells that show no item";
        return shown;
    }
    // Since the last call, every item that came into view was filled once, with its cell, and no
    // item that stayed in view was filled again.
    void CheckFills(const std::map<int, Node*>& now) {
        std::map<int, int> count;
        for (const Fill& f : fills) {
            ++count[f.index];
            // The fill must match the cell the item holds now; an item filled and dropped again
            // within the same step fails.
            const auto it = now.find(f.index);
            EXPECT_TRUE(it != now.end() && it->second == f.cell) << "item " << f.index << " filled off view";
        }
        for (const auto& [index, cell] : now) {
            const auto before = m_shown.find(index);
            // An item that came back with another cell counts as new too, because it is the cell
            // that needs filling.
            const bool appeared = before == m_shown.end() || before->second != cell;
            EXPECT_EQ(count[index], appeared ? 1 : 0) << "item " << index;
        }
        // The next call judges only what happens from here on. Before the first call m_shown is
        // empty, so each visible item must have been filled once.
        fills.clear();
        m_shown = now;
    }
    void CheckFrame(std::size_t maxLive) {
        const auto shown = CheckCells();
        CheckFills(shown);
        EXPECT_LE(LiveCells().size(), maxLive);
        // Every cell ever made is live or pooled, never more than the plane needs at once.
        EXPECT_LE(content->ChildCount(), maxLive + 1);
    }

    CircularScrollRect* list = nullptr;
    std::map<int, Node*> m_shown;
};

class CircularBoundTest : public CircularScrollRectTest, public ::testing::WithParamInterface<e_Direction> {};

TEST_P(CircularBoundTest, ThousandItemsInFourLinesAcrossKeepAtMostTwoLinesMoreThanTheViewShows) {
    Make(GetParam(), 4);
    // ceil(1200 / 220) = 6 lines, so at most (6 + 2) * 4 = 32 cells may be live for 1000 items.
    const auto visibleLines = static_cast<std::size_t>(std::ceil(PlaneLength() / (kCell + kGap)));
    const std::size_t maxLive = (visibleLines + 2) * 4;
    list->ShowList(1000, 0);
    CheckFrame(maxLive);
    // The way a finger moves to go further down the list, and the speed along it.
    const Vec2 forward = Vertical() ? Vec2{0, 1} : Vec2{-1, 0};
    const auto speed = [&] { return Vertical() ? scroll->Velocity().y : scroll->Velocity().x; };
    // Fast flicks both ways, each left to coast into the far end and spring back.
    for (int round = 0; round < 4; ++round) {
        // Even rounds drag forward from -300 to 300 in four moves of 150, odd rounds drag back
        // from 300 to -300.
        const float dir = round % 2 == 0 ? 1.0f : -1.0f;
        finger.Press(forward * (-300 * dir));
        CheckFrame(maxLive);
        for (int step = 1; step <= 4; ++step) {
            finger.MoveTo(forward * (-300 * dir + 150 * dir * static_cast<float>(step)));
            CheckFrame(maxLive);
        }
        finger.Release();
        CheckFrame(maxLive);
        // Without real speed at release, the frames below would check a list that hardly moves.
        ASSERT_GT(std::fabs(speed()), 2000) << "round " << round;
        for (int f = 0; f < 240; ++f) {
            Frame();
            CheckFrame(maxLive);
        }
    }
    // Thrown hard enough to cross the whole list in a few frames, both ways.
    for (const float v : {400000.0f, -400000.0f}) {
        // The content moves up or left to go forward, hence the sign. At this speed a frame covers
        // over 6000 units, several times the plane's length, so whole screens are skipped between
        // two checks.
        scroll->SetVelocity(Vertical() ? Vec2{0, v} : Vec2{-v, 0});
        for (int f = 0; f < 120; ++f) {
            Frame();
            CheckFrame(maxLive);
        }
    }
    // Jumps to any place along the list.
    for (float at = 0; at <= 1.0f; at += 0.037f) {
        scroll->SetNormalizedPosition({at, at});
        Frame();
        CheckFrame(maxLive);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, CircularBoundTest,
                         ::testing::Values(e_Direction::Vertical, e_Direction::Horizontal),
                         [](const auto& p) {
                             return p.param == e_Direction::Vertical ? "Vertical" : "Horizontal";
                         });

TEST_F(CircularScrollRectTest, TheWheelScrollsTheListAndItsTopEdgeSpringsBack) {
    Make(e_Direction::Vertical, 4);
    const auto maxLive = static_cast<std::size_t>((std::ceil(kPlane.y / (kCell + kGap)) + 2) * 4);
    list->ShowList(1000, 0);
    CheckFrame(maxLive);
    // Turned towards the user, the wheel moves down the list, a step at a time; a trackpad sends
    // fractions of steps.
    for (const float step : {-1.0f, -1.0f, -0.25f, -3.0f}) {
        const float before = content->anchoredPosition.y;
        finger.Scroll({0, 0}, {0, step});
        CheckFrame(maxLive);
        // No frame runs between the two readings: the wheel moves the content at once, and a step
        // of -0.25 moves it by a quarter of the sensitivity.
        EXPECT_FLOAT_EQ(content->anchoredPosition.y - before, -step * scroll->ScrollSensitivity());
    }
    for (int i = 0; i < 40; ++i) {
        finger.Scroll({0, 0}, {0, 2});
        CheckFrame(maxLive);
    }
    EXPECT_LT(content->anchoredPosition.y, 0) << "past the top edge";
    for (int f = 0; f < 120; ++f) {
        Frame();
        CheckFrame(maxLive);
    }
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);
}

TEST_F(CircularScrollRectTest, ShowListBringsTheItemIntoViewWithTheLineAboveItAtTheTop) {
    Make(e_Direction::Vertical, 4);
    list->ShowList(1000, 537);
    const CellInfo& item = list->CellInfos()[537];
    ASSERT_NE(item.obj.Get(), nullptr);
    EXPECT_GE(Depth(item), 0);
    EXPECT_LE(Depth(item) + kCell, kPlane.y);
    // The line of item 536 hangs from the top edge: line 134, which item 537 shares.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 134 * (kCell + kGap));
    EXPECT_EQ(list->MinIndex(), 134 * 4);
    CheckFills(CheckCells());
}

TEST_F(CircularScrollRectTest, TweenMoveToPosGlidesOverItsDurationAndLandsOnTheItem) {
    Make(e_Direction::Vertical, 4);
    list->ShowList(1000, 0);
    CheckFills(CheckCells());
    list->TweenMoveToPos(537, 1);
    EXPECT_FALSE(scroll->Enabled()) << "no dragging while the list glides";
    for (int f = 0; f < 6; ++f) {
        Frame();
        CheckFills(CheckCells());
    }
    const float early = content->anchoredPosition.y;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 134 * (kCell + kGap));
    for (int f = 0; f < 53; ++f) {
        Frame();
        CheckFills(CheckCells());
    }
    // 6 + 53 = 59 frames have run, one short of the second; the two that follow carry the glide
    // past its end.
    EXPECT_TRUE(list->IsMoving()) << "still under way before its second is up";
    Frame(2);
    EXPECT_FALSE(list->IsMoving());
    EXPECT_TRUE(scroll->Enabled());
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 134 * (kCell + kGap));
    ASSERT_NE(list->CellInfos()[537].obj.Get(), nullptr);
    CheckFills(CheckCells());
    // A zero duration jumps within the frame.
    list->TweenMoveToPos(4, 0);
    Frame();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
    EXPECT_TRUE(scroll->Enabled());
    CheckFills(CheckCells());
}

// Dragging is off during a glide and comes back when it ends. This one is cut off after 3 frames
// of its second, so dragging has to be given back without the glide reaching its target.
TEST_F(CircularScrollRectTest, AGlideCutShortByHidingTheListLeavesItDraggable) {
    Make(e_Direction::Vertical, 4);
    list->ShowList(1000, 0);
    list->TweenMoveToPos(500, 1);
    Frame(3);
    view->SetActive(false);
    Frame();
    view->SetActive(true);
    EXPECT_TRUE(scroll->Enabled());
}

struct LayoutCase {
    const char* name;
    e_Direction direction;
    int row;
    int num;
    int index;
    float contentAt;     // along the scroll axis, positive into the list
    float contentLength; // along the scroll axis
    int first, last;     // the items that get cells
};

class CircularLayoutTest : public CircularScrollRectTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CircularLayoutTest, PlacesTheContentAndGivesCellsToTheItemsInView) {
    const LayoutCase& c = GetParam();
    Make(c.direction, c.row);
    list->ShowList(c.num, c.index);
    EXPECT_FLOAT_EQ(Along(content->anchoredPosition), c.contentAt);
    EXPECT_FLOAT_EQ(Vertical() ? content->Size().y : content->Size().x, c.contentLength);
    EXPECT_EQ(list->MinIndex(), c.first);
    EXPECT_EQ(list->MaxIndex(), c.last);
    ASSERT_EQ(list->CellInfos().size(), static_cast<std::size_t>(c.num));
    for (const CellInfo& e : list->CellInfos()) {
        const int line = e.Index / c.row, col = e.Index % c.row;
        const float along = kTop + static_cast<float>(line) * (kCell + kGap);
        const float across = static_cast<float>(col) * (kCell + kGap);
        EXPECT_EQ(e.pos, Vertical() ? (Vec3{across, -along, 0}) : (Vec3{along, -across, 0}));
        EXPECT_EQ(e.obj.Get() != nullptr, e.Index >= c.first && e.Index <= c.last) << e.Index;
    }
    CheckFills(CheckCells());
}

// One line with its gap, 220. The kEnd values are the farthest scroll offsets, margins and lines
// less the plane: 40 + 55000 - 1200 = 53840 for 250 lines.
constexpr float L = kCell + kGap;
// 1000 items in 4 columns make 250 lines; 1001 make 251, the last holding one item.
const float kEnd1000 = kTop + kBottom + 250 * L - kPlane.y;
const float kEnd1001 = kTop + kBottom + 251 * L - kPlane.y;

INSTANTIATE_TEST_SUITE_P(
    Cases, CircularLayoutTest,
    ::testing::Values(
        LayoutCase{"OneColumnIndexFive", e_Direction::Vertical, 1, 1000, 5, 4 * L, kTop + kBottom + 1000 * L,
                   4, 9},
        LayoutCase{"IndexZero", e_Direction::Vertical, 1, 1000, 0, 0, kTop + kBottom + 1000 * L, 0, 5},
        LayoutCase{"NegativeIndex", e_Direction::Vertical, 1, 1000, -3, 0, kTop + kBottom + 1000 * L, 0, 5},
        LayoutCase{"FewerThanAScreen", e_Direction::Vertical, 4, 3, 2, 0, kPlane.y, 0, 2},
        LayoutCase{"IndexPastTheEndIsClamped", e_Direction::Vertical, 4, 1000, 5000, kEnd1000,
                   kEnd1000 + kPlane.y, 244 * 4, 999},
        LayoutCase{"LastPartialLine", e_Direction::Vertical, 4, 1001, 1000, kEnd1001, kEnd1001 + kPlane.y,
                   245 * 4, 1000},
        LayoutCase{"HorizontalIndexFive", e_Direction::Horizontal, 1, 1000, 5, 5 * L,
                   kTop + kBottom + 1000 * L, 5, 10},
        LayoutCase{"HorizontalFewerThanAScreen", e_Direction::Horizontal, 3, 4, 3, 0, kPlane.y, 0, 3},
        LayoutCase{"HorizontalLastPartialLine", e_Direction::Horizontal, 4, 1001, 1000, kEnd1001,
                   kEnd1001 + kPlane.y, 245 * 4, 1000}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CircularScrollRectTest, AnEmptyOrNegativeCountChangesNothing) {
    Make(e_Direction::Vertical, 4);
    for (const int num : {0, -5}) {
        list->ShowList(num, 0);
        EXPECT_EQ(list->MaxCount(), -1);
        EXPECT_TRUE(list->CellInfos().empty());
        EXPECT_EQ(content->Size(), kPlane);
        EXPECT_TRUE(fills.empty());
    }
    list->ShowList(40, 0);
    const auto cells = LiveCells();
    // An empty list after a real one leaves the old list standing with the same cells instead of
    // clearing it.
    list->ShowList(0, 0);
    EXPECT_EQ(list->MaxCount(), 40);
    EXPECT_EQ(LiveCells(), cells);
}

struct ReshowCase {
    const char* name;
    int second;     // the count of the second list
    bool clearList; // m_IsClearList before it
    bool turn;      // the list turns horizontal before it
};

class CircularReshowTest : public CircularScrollRectTest, public ::testing::WithParamInterface<ReshowCase> {};

TEST_P(CircularReshowTest, ASecondListKeepsTheCellsOfItemsThatStayUnlessToldToStartAfresh) {
    const ReshowCase& c = GetParam();
    Make(e_Direction::Vertical, 4);
    list->ShowList(40, 0);
    const auto first = CheckCells();
    // Leaves only the second ShowList to be counted. CheckFills would not do here: it expects no
    // fill for an item that keeps its cell, while a second ShowList fills those again.
    fills.clear();
    list->m_IsClearList = c.clearList;
    if (c.turn) {
        list->m_Direction = e_Direction::Horizontal;
        scroll->SetHorizontal(true);
        scroll->SetVertical(false);
    }
    list->ShowList(c.second, 0);
    const auto second = CheckCells();
    EXPECT_EQ(list->MaxCount(), c.second);
    // All children of the content but one are either pooled or showing an item; CheckFrame's + 1
    // leaves room for that same child.
    EXPECT_EQ(list->PoolCount() + second.size(), content->ChildCount() - 1) << "a cell got lost";
    // Every item in view was filled again, once.
    std::map<int, int> count;
    for (const Fill& f : fills)
        ++count[f.index];
    for (const auto& [index, cell] : second)
        EXPECT_EQ(count[index], 1) << index;
    EXPECT_EQ(fills.size(), second.size());
    // One item with a different cell is enough to turn this false. The count() test comes first
    // because at() throws for an item the first list did not show.
    bool sameCells = true;
    for (const auto& [index, cell] : second)
        sameCells = sameCells && first.count(index) && first.at(index) == cell;
    EXPECT_EQ(sameCells, !c.clearList && !c.turn)
        << "kept items keep their cells unless the list starts afresh";
}

INSTANTIATE_TEST_SUITE_P(Cases, CircularReshowTest,
                         ::testing::Values(ReshowCase{"Fewer", 6, false, false},
                                           ReshowCase{"More", 400, false, false},
                                           ReshowCase{"ClearList", 40, true, false},
                                           ReshowCase{"ClearListFewer", 6, true, false},
                                           ReshowCase{"DirectionChange", 40, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CircularScrollRectTest, UpdateListAndUpdateCellRefillInPlace) {
    Make(e_Direction::Vertical, 4);
    list->ShowList(1000, 0);
    const auto shown = CheckCells();
    fills.clear();
    list->UpdateList();
    ASSERT_EQ(fills.size(), shown.size());
    for (const Fill& f : fills)
        EXPECT_EQ(shown.at(f.index), f.cell);
    fills.clear();
    // Counted from 1: cell 3 is item 2; items out of view and past the end are left alone.
    for (const int n : {3, 0, 900, 1001})
        list->UpdateCell(n);
    // Only 3 names an item in view: 0 would be item -1, 900 is item 899, far below the visible
    // items 0 to 23, and 1001 is item 1000, one past the last.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].index, 2);
    EXPECT_EQ(CheckCells(), shown);
}

} // namespace
