/*
 * Drives a LoopScrollRect through the headless engine and checks which rows own cells, where those
 * cells sit and how few of them are made. The fixture builds one vertical list whose cells log
 * each refresh; the tests load it with RefreshScrollView, then fling it, resize its plane or move
 * it with MoveToItemByIndex. CheckRun compares the cells with the index range the list reports,
 * and CheckCovered compares that range with the rows that geometry puts in the plane. A list that
 * lags behind a fling can pass the first and fail the second.
 */
#include "ListFixture.h"

#include "ui/LoopScrollRect.h"

#include <cmath>

using namespace pv;
using namespace pv::test;

namespace {

// Rows of 100 with gaps of 10 in a plane 770 high: seven lines fill it, so the list owns eight cells.
constexpr float kRow = 100, kGap = 10, kLine = kRow + kGap, kTop = 20, kBottom = 20;
constexpr Vec2 kPlane{400, 770};

// Remembers the last index it was given and adds each refresh to a log that the fixture owns; the
// cell holds only a pointer to it.
class Row : public LoopScrollRectItem {
public:
    explicit Row(std::vector<int>* shown) : m_shown(shown) {}
    void RefreshItem(int Idx) override {
        item = Idx;
        m_shown->push_back(Idx);
    }
    // No item has index -1, so CheckRun catches a cell that is shown without having been filled.
    int item = -1;

private:
    std::vector<int>* m_shown;
};

class LoopScrollRectTest : public ListFixture {
protected:
    LoopScrollRectTest() {
        MakeView(kPlane, true);
        // Replaces the top-left pin from MakeView with a top-centre one. y is then 0 at the start
        // of the list and grows as later rows come up: row 10 touches the plane's top at 10 * 110
        // + 20 = 1120.
        content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1};
        list = view->AddComponent<LoopScrollRect>();
        list->ScrollRect = scroll;
        list->Top = kTop;
        list->Bottom = kBottom;
        list->Spacing = kGap;
        list->ItemBuilder = [this](Node* parent) {
            Node* cell = MakeCell(parent, {360, kRow});
            cell->AddComponent<Row>(&refreshed);
            return cell;
        };
        // The template comes from the same builder and sits under the content, so it counts in
        // ChildCount for as long as it exists.
        list->ItemCell = list->ItemBuilder(content)->GetComponent<Row>();
        Frame();
    }
    float Y() const { return content->anchoredPosition.y; }
    // The cells in view show StartIndex .. LastIndex - 1, in order, each at its item's place.
    void CheckRun() const {
        const auto& visible = list->VisibleItems();
        // The sizes must agree before cells are paired with items. A failed ASSERT leaves only
        // this helper, not the test that called it.
        ASSERT_EQ(static_cast<int>(visible.size()), list->GetLastIndex() - list->GetStartIndex());
        for (std::size_t k = 0; k < visible.size(); ++k) {
            auto* row = dynamic_cast<Row*>(visible[k].Get());
            ASSERT_NE(row, nullptr);
            const int item = list->GetStartIndex() + static_cast<int>(k);
            EXPECT_EQ(row->item, item);
            EXPECT_TRUE(row->GetNode()->ActiveSelf());
            // y runs upwards, so rows lie at negative offsets: item 10 at -(20 + 1100) = -1120.
            EXPECT_FLOAT_EQ(row->GetNode()->anchoredPosition.y, -(kTop + static_cast<float>(item) * kLine));
        }
    }
    // Every item whose row crosses the plane has a cell.
    void CheckCovered() const {
        for (int i = 0; i < list->GetDataCount(); ++i) {
            const float top =
                Y() - kTop - static_cast<float>(i) * kLine; // the row's top, down from the plane's
            // -top is how far the row starts below the plane's top edge. With Y() at 1120, row 9
            // ends at -110 + 100 = -10 and is out, row 10 starts at 0 and is in, and row 17 starts
            // at 770 and is out.
            if (-top < kPlane.y && -top + kRow > 0) {
                EXPECT_GE(i, list->GetStartIndex()) << "row " << i << " in view without a cell";
                EXPECT_LT(i, list->GetLastIndex()) << "row " << i << " in view without a cell";
            }
        }
    }

    LoopScrollRect* list = nullptr;
    std::vector<int> refreshed;
};

TEST_F(LoopScrollRectTest, AnIndexOutsideTheListIsIgnored) {
    // An empty list, an index one past the end, a negative index and a negative count. The cases
    // share one list without a reset, since none may leave a trace.
    const struct { int index, count; } cases[] = {{0, 0}, {3, 3}, {-1, 5}, {0, -1}};
    for (const auto& c : cases) {
        list->RefreshScrollView(c.index, c.count);
        EXPECT_EQ(list->GetDataCount(), 0) << c.index << "/" << c.count;
        EXPECT_TRUE(list->VisibleItems().empty());
        EXPECT_TRUE(list->PoolItems().empty());
        EXPECT_TRUE(refreshed.empty());
    }
}

struct PlaceCase {
    const char* name;
    ShowPlaceType place;
    int count, index;
    float y;   // where the content comes to
    int start; // the first item with a cell
    int last;  // one past the last: a screenful, and one more when the view ends inside a row
};

class LoopPlaceTest : public LoopScrollRectTest, public ::testing::WithParamInterface<PlaceCase> {};

// Center leaves three lines above the item where it can: item 10 gives start 7 and y = 7 * 110 +
// 20 = 790, while item 2 has too few rows above it and the run starts at 0. At the far end y stops
// at 10260, inside row 93 (10250 to 10350), so the run is 93 to 99.
TEST_P(LoopPlaceTest, PutsTheItemAtTheTopOrNearTheMiddleAndStopsAtTheEnd) {
    const PlaceCase& c = GetParam();
    list->CurShowPlace = c.place;
    list->RefreshScrollView(c.index, c.count);
    // Follows from the plane and not from the count, so it is 8 even for the list of three rows.
    EXPECT_EQ(list->GetVisualNums(), 8);
    // The last row has no gap after it. Three rows give 330 - 10 + 40 = 360, less than the plane,
    // which is why y stays 0 in that case.
    EXPECT_FLOAT_EQ(content->Size().y, kLine * static_cast<float>(c.count) - kGap + kTop + kBottom);
    EXPECT_FLOAT_EQ(Y(), c.y);
    EXPECT_EQ(list->GetStartIndex(), c.start);
    EXPECT_EQ(list->GetLastIndex(), c.last);
    CheckRun();
    CheckCovered();
    // The per-frame pass waits for the end of the frame, then leaves the view where it is.
    EXPECT_TRUE(list->IsSettling());
    Frame(3);
    EXPECT_FALSE(list->IsSettling());
    EXPECT_FLOAT_EQ(Y(), c.y);
    CheckRun();
    CheckCovered();
}

// 100 rows: 100 * 110 - 10 + 40 = 11030 high, so the content stops at 11030 - 770 = 10260.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopPlaceTest,
    ::testing::Values(PlaceCase{"TopTen", ShowPlaceType::Top, 100, 10, 10 * kLine + kTop, 10, 17},
                      PlaceCase{"CenterTen", ShowPlaceType::Center, 100, 10, 7 * kLine + kTop, 7, 14},
                      PlaceCase{"CenterTwo", ShowPlaceType::Center, 100, 2, kTop, 0, 7},
                      PlaceCase{"TopLast", ShowPlaceType::Top, 100, 99, 10260, 93, 100},
                      PlaceCase{"CenterLast", ShowPlaceType::Center, 100, 99, 10260, 93, 100},
                      PlaceCase{"ShorterThanThePlane", ShowPlaceType::Top, 3, 2, 0, 0, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LoopScrollRectTest, AFlingMovesAtMostOneCellAFrameAtEachEndAndFillsInWhenItSlows) {
    list->RefreshScrollView(0, 500);
    Frame(2);
    for (const float dir : {1.0f, -1.0f}) {
        // At 60 ticks a second this starts near 30000 / 60 = 500 units a frame, more than four
        // lines, against one new cell at each end.
        scroll->SetVelocity({0, 30000 * dir});
        int frames = 0;
        bool fellBehind = false;
        while (scroll->Velocity() != Vec2{} && frames++ < 600) {
            // Read before the tick, because new cells are judged against the run as it stood: only
            // start - 1 and last may join it.
            const int start = list->GetStartIndex(), last = list->GetLastIndex();
            refreshed.clear();
            Frame();
            int atTop = 0, atBottom = 0;
            for (const int i : refreshed) {
                EXPECT_TRUE(i == start - 1 || i == last) << "row " << i << " refilled in the middle";
                (i < start ? atTop : atBottom) += 1;
            }
            EXPECT_LE(atTop, 1);
            EXPECT_LE(atBottom, 1);
            EXPECT_LE(list->VisibleItems().size() + list->PoolItems().size(), 8u)
                << "the list made more cells";
            CheckRun();
            const int first = static_cast<int>((Y() - kTop) / kLine);
            // Becomes true once the whole run lies above or below the plane. Without such a frame
            // the fling would not have strained the one-cell limit.
            fellBehind = fellBehind || first > list->GetLastIndex() || first + 7 < list->GetStartIndex();
        }
        EXPECT_TRUE(fellBehind) << "a fling this fast outruns one cell a frame";
        Frame(120);
        CheckRun();
        // Coverage is checked only here, since rows may lack cells while the fling lasts.
        CheckCovered();
    }
}

TEST_F(LoopScrollRectTest, AShorterPlaneGivesUpTheSurplusCells) {
    list->RefreshScrollView(0, 100);
    EXPECT_EQ(content->ChildCount(), 8u);
    view->sizeDelta = {kPlane.x, 330}; // three lines: four cells
    list->RefreshScrollView(50, 100);
    Frame();
    EXPECT_EQ(list->GetVisualNums(), 4);
    // Children are counted as well as the two lists, so a surplus cell left under the content
    // would show.
    EXPECT_EQ(content->ChildCount(), 4u);
    EXPECT_EQ(list->VisibleItems().size() + list->PoolItems().size(), 4u);
    CheckRun();
    // And back: the cells are made again, the template being gone or not.
    view->sizeDelta = kPlane;
    list->RefreshScrollView(50, 100);
    Frame();
    EXPECT_EQ(content->ChildCount(), 8u);
    CheckRun();
    CheckCovered();
}

struct GlideCase {
    const char* name;
    int from, to;
};

class LoopGlideTest : public LoopScrollRectTest, public ::testing::WithParamInterface<GlideCase> {};

// Half a second is 30 ticks. Going from 10 to 60 covers 5500 units, about 183 a frame or more than
// one line, yet each row in view must have its cell on every frame, unlike in a fling. A glide to
// the row already at the top still takes its full time.
TEST_P(LoopGlideTest, GlidesInAStraightLineOverTheDelayWithoutDragging) {
    const GlideCase& c = GetParam();
    list->RefreshScrollView(c.from, 100);
    Frame(2);
    const float from = Y(), to = static_cast<float>(c.to) * kLine + kTop;
    list->MoveToItemByIndex(c.to, 0.5f);
    EXPECT_FALSE(scroll->Enabled());
    // Stops one tick short of the end, so rounding in the summed time cannot decide the result;
    // the two frames after the loop cover the arrival.
    for (int f = 1; f < 30; ++f) {
        Frame();
        EXPECT_NEAR(Y(), from + (to - from) * static_cast<float>(f) / 30, 1.0f) << "frame " << f;
        EXPECT_TRUE(list->IsSettling());
        CheckRun();
        CheckCovered();
    }
    Frame(2);
    EXPECT_FLOAT_EQ(Y(), to);
    EXPECT_TRUE(scroll->Enabled());
    EXPECT_FALSE(list->IsSettling());
    EXPECT_EQ(list->GetStartIndex(), c.to);
    CheckRun();
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopGlideTest,
                         ::testing::Values(GlideCase{"AlreadyAtTheTop", 10, 10}, GlideCase{"Down", 10, 60},
                                           GlideCase{"Up", 60, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LoopScrollRectTest, AJumpCuttingAGlideShortLeavesTheListDraggable) {
    list->RefreshScrollView(0, 100);
    Frame(2);
    list->MoveToItemByIndex(60, 1);
    Frame(5);
    // A delay of 0 jumps within the call, so the checks below run without a tick. The glide had
    // disabled the ScrollRect, and the jump has to enable it again.
    list->MoveToItemByIndex(5, 0);
    EXPECT_FLOAT_EQ(Y(), 5 * kLine + kTop);
    EXPECT_TRUE(scroll->Enabled());
    EXPECT_FALSE(list->IsSettling());
    finger.Slide({0, -200}, {0, 200}, 8);
    Frame(120);
    // The finger travels 400 units upwards; asking for 300 leaves some slack.
    EXPECT_GT(Y(), 5 * kLine + kTop + 300);
    CheckRun();
    CheckCovered();
}

} // namespace
