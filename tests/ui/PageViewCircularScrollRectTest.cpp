/*
 * Checks that a PageViewCircularScrollRect comes to rest on whole pages, whether it is moved by a
 * swipe, by SetToPageIndex or by the wheel. Make builds the view with cells as large as the plane,
 * so one page is one item, and logs each fill. The tests then compare NowIndex, which changes as
 * soon as a page is chosen, with At, which reaches that page only after enough frames have passed.
 */
#include "ListFixture.h"

#include "ui/PageViewCircularScrollRect.h"

#include <cmath>

using namespace pv;
using namespace pv::test;

namespace {

constexpr Vec2 kPage{800, 600};

class PageViewTest : public ListFixture {
protected:
    // The direction and the cell template are set before Init, and Init comes before any ShowList.
    // The callback feeds the fixture's journal, which Filled searches.
    void Make(e_Direction direction) {
        MakeView(kPage, direction == e_Direction::Vertical);
        pages = view->AddComponent<PageViewCircularScrollRect>();
        pages->m_Direction = direction;
        pages->SetCellTemplate([](Node* parent) { return MakeCell(parent, kPage); });
        pages->Init([this](Node* cell, int index) { fills.push_back({cell, index}); });
    }
    bool Horizontal() const { return pages->m_Direction == e_Direction::Horizontal; }
    // How far into the list the view is, in pages.
    float At() const {
        // Later pages pull the content left or up, so x falls and y rises; the sign is turned for
        // x only. An x of -1600 is page 2.
        return Horizontal() ? -content->anchoredPosition.x / kPage.x : content->anchoredPosition.y / kPage.y;
    }
    // A swipe of `distance` along the list (positive: towards the later pages) in `frames` frames.
    void Swipe(float distance, int frames) {
        // The finger moves against the reading direction: left or up for later pages. The path is
        // centred on the origin, so a horizontal 300 runs from x = 150 to x = -150.
        const Vec2 along = Horizontal() ? Vec2{-1, 0} : Vec2{0, 1};
        const Vec2 from = along * (-distance / 2);
        finger.Press(from);
        for (int f = 1; f <= frames; ++f)
            finger.MoveTo(from + along * (distance * static_cast<float>(f) / static_cast<float>(frames)));
        finger.Release();
    }
    bool Filled(int index) const {
        for (const Fill& f : fills)
            if (f.index == index) return true;
        return false;
    }

    PageViewCircularScrollRect* pages = nullptr;
};

// Page i of n sits at i / (n - 1), so five pages lie 0.25 apart, and a single page gets 0 where
// that division would fail. Going from five pages to three shows that old values are dropped.
TEST_F(PageViewTest, EachPageHasItsShareOfTheWayAndASecondListReplacesThem) {
    Make(e_Direction::Horizontal);
    const struct {
        int num;
        std::vector<float> values;
    } cases[] = {{1, {0}}, {2, {0, 1}}, {5, {0, 0.25f, 0.5f, 0.75f, 1}}, {3, {0, 0.5f, 1}}};
    for (const auto& c : cases) {
        pages->ShowList(c.num, 0);
        EXPECT_EQ(pages->PageValues(), c.values) << c.num << " pages";
    }
    // A count of 0 leaves the three values of the last list in place.
    pages->ShowList(0, 0);
    EXPECT_EQ(pages->PageValues().size(), 3u);
}

struct SwipeCase {
    const char* name;
    e_Direction direction;
    int startPage;
    float distance; // along the list, positive towards the later pages
    // Sets the speed: 300 units in 4 steps is 75 a step, while 60 in 120 is half a unit.
    int frames;
    int endPage;
};

class PageSwipeTest : public PageViewTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(PageSwipeTest, ASwipeMovesOnePageAtMostAndTheListSettlesOnIt) {
    const SwipeCase& c = GetParam();
    Make(c.direction);
    pages->ShowList(5, c.startPage);
    Frame(120);
    ASSERT_NEAR(At(), static_cast<float>(c.startPage), 0.01f) << "page p is item p";
    // Forgets the fills made while the list was set up, so Filled answers for the swipe alone.
    fills.clear();
    Swipe(c.distance, c.frames);
    EXPECT_FALSE(pages->IsDragged());
    // The page is chosen on release, before the list has glided to it. Even 700 of the 800 units
    // move it by one page.
    EXPECT_EQ(pages->NowIndex(), c.endPage);
    EXPECT_TRUE(c.endPage == c.startPage || Filled(c.endPage)) << "the new page is redrawn";
    Frame(150);
    EXPECT_NEAR(At(), static_cast<float>(c.endPage), 0.01f);
    ASSERT_NE(pages->CellInfos()[static_cast<std::size_t>(c.endPage)].obj.Get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageSwipeTest,
    ::testing::Values(SwipeCase{"FastToTheNext", e_Direction::Horizontal, 0, 300, 4, 1},
                      SwipeCase{"FastToThePrevious", e_Direction::Horizontal, 2, -300, 4, 1},
                      SwipeCase{"LongSwipeStillOnePage", e_Direction::Horizontal, 1, 700, 3, 2},
                      SwipeCase{"PastTheLastStaysOnIt", e_Direction::Horizontal, 4, 300, 4, 4},
                      SwipeCase{"BeforeTheFirstStaysOnIt", e_Direction::Horizontal, 0, -300, 4, 0},
                      SwipeCase{"SlowDragReturns", e_Direction::Horizontal, 2, 60, 120, 2},
                      SwipeCase{"VerticalNext", e_Direction::Vertical, 1, 300, 4, 2},
                      SwipeCase{"VerticalPrevious", e_Direction::Vertical, 3, -300, 4, 2},
                      SwipeCase{"VerticalSlowDragReturns", e_Direction::Vertical, 3, -60, 120, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PageViewTest, SetToPageIndexGlidesToThePageAndIgnoresPagesOutsideTheList) {
    Make(e_Direction::Horizontal);
    for (const int page : {0, 3}) {
        pages->SetToPageIndex(page);
        EXPECT_TRUE(fills.empty()) << "before any list";
    }
    pages->ShowList(5, 0);
    Frame(30);
    pages->SetToPageIndex(3);
    EXPECT_EQ(pages->NowIndex(), 3);
    // Ten frames in, the list must be between pages, which tells a glide from a jump.
    Frame(10);
    EXPECT_GT(At(), 1);
    EXPECT_LT(At(), 3);
    Frame(150);
    EXPECT_NEAR(At(), 3, 0.01f);
    // The pages run from 0 to 4, so these three must change neither the index nor the position.
    for (const int page : {-1, 5, 99}) {
        pages->SetToPageIndex(page);
        EXPECT_EQ(pages->NowIndex(), 3);
    }
    Frame(60);
    EXPECT_NEAR(At(), 3, 0.01f);
}

} // namespace

TEST_F(PageViewTest, AWheelNotchOrATrackpadGestureTurnsOnePage) {
    Make(e_Direction::Horizontal);
    pages->ShowList(5, 1);
    Frame(120);
    finger.Scroll({0, 0}, {0, -1}); // towards the user: the next page
    EXPECT_EQ(pages->NowIndex(), 2);
    // A trackpad's stream of small steps is one gesture: one page.
    for (int i = 0; i < 20; ++i)
        finger.Scroll({0, 0}, {0.2f, 0});
    // The 20 steps add up to 4 but follow the notch without a pause, so they turn no further page.
    EXPECT_EQ(pages->NowIndex(), 2);
    // Half a second without input ends the gesture; the next step, small as it is, can then turn a
    // page.
    Frame(30);
    finger.Scroll({0, 0}, {-0.3f, 0.05f}); // pushed left, after a pause: back a page
    EXPECT_EQ(pages->NowIndex(), 1);
    Frame(120);
    EXPECT_NEAR(At(), 1, 0.01f);
}
