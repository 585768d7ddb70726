// The drawn summary: its diagram rules, what the user can click, and the
// texts and pictures it hands out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "SeriesTestSupport.h"
#include "SummaryViewFixture.h"
#include "doc/DocView.h"
#include "model/SummaryData.h"
#include "report/ExportFile.h"
#include "report/SummaryTexts.h"
#include "text/Encoding.h"
#include "tools/dialogs/PrintTarget.h"
#include "tools/graph/Pictures.h"
#include "views/series/ColorScheme.h"
#include "views/summary/SummaryView.h"

namespace {

using namespace SeriesTest;
using namespace SummaryTest;

// --- The diagram ---------------------------------------------------------------------------

struct TBarCase {
    // Each case adds n series, all at 40 Q; barWidth and gap are the pixels expected for each bar
    // and the space after it, and names says whether series names are expected under the bars.
    int n;
    int barWidth;
    int gap;
    bool names;
};

// Runs the summary view fixture once for each TBarCase listed in the Counts instantiation below.
class BarRule : public CSummaryViewTest, public ::testing::WithParamInterface<TBarCase> {};

TEST_P(BarRule, BarsNarrowWithTheirNumberAndNamesGoWhenTheyNoLongerFit) {
    const TBarCase c = GetParam();
    // Every series has the same Q, so the bar geometry can depend only on how many series there
    // are.
    AddSeries(std::vector<double>(static_cast<std::size_t>(c.n), 40.0));
    CSummaryPainter::TResult r;
    Draw(&r);
    // Checked first: the width, gap and names are compared only once the painter reports that it
    // drew a diagram.
    ASSERT_TRUE(r.drawn);
    EXPECT_EQ(r.barWidth, c.barWidth);
    EXPECT_EQ(r.barGap, c.gap);
    EXPECT_EQ(r.namesShown, c.names);
    // Every bar is there for the right button, whatever its width.
    EXPECT_EQ(View().RightAreas().Count(), static_cast<std::size_t>(c.n));
    // Values above the bars only while their font is larger than 3 pixels and
    // the bars stand apart.
    EXPECT_EQ(r.valuesShown, r.labelPixelSize > 3 && r.barGap > 0);
    // With a gap of 0 the rule above already expects no values; for 1000 bars it is also asserted
    // outright.
    if (c.n == 1000) {
        EXPECT_FALSE(r.valuesShown);
    }
}

// The window is 900 wide: the diagram is 840 wide, the bars have 790.
INSTANTIATE_TEST_SUITE_P(Counts, BarRule,
                         ::testing::Values(TBarCase{1, 24, 2, true}, TBarCase{5, 24, 2, true},
                                           TBarCase{100, 6, 1, false}, TBarCase{1000, 1, 0, false}),
                         [](const auto& info) { return "n" + std::to_string(info.param.n); });

// q holds one Q value per series; medianSeries holds the ids of the series whose bars must come
// out in the median colour.
struct TMedianCase {
    std::vector<double> q;
    std::vector<int> medianSeries;
};

class MedianBars : public CSummaryViewTest, public ::testing::WithParamInterface<TMedianCase> {};

TEST_P(MedianBars, MedianEntriesAreDrawnInTheMedianColour) {
    const TMedianCase c = GetParam();
    // The series get ids 0, 1, 2, ... in the order of q, each with five readings of its value.
    AddSeries(c.q);
    View();
    // View() has built the summary, so entry 0 is there to switch to the median before the
    // drawing.
    scope.doc->Summary().SetAveraging(0, kSummaryMedian);
    const QImage image = Draw();
    for (const auto& bar : View().RightAreas().Entries()) {
        const bool median =
            std::find(c.medianSeries.begin(), c.medianSeries.end(), bar.id) != c.medianSeries.end();
        // The sample is taken in the bar's middle column, two pixels up from the bottom of its
        // area, so it falls inside the bar.
        const QColor pixel = image.pixelColor(bar.rect.left() + bar.rect.width() / 2, bar.rect.bottom() - 2);
        EXPECT_EQ(pixel, median ? CColorScheme::MedianBar() : CColorScheme::NormalBar())
            << "series " << bar.id;
    }
}

// For 40, 30, 50, 35 the sorted values are 30, 35, 40, 50 and the middle two, 35 and 40, belong to
// series 3 and 0; for 40, 30, 50, 35, 45 the middle value is 40, series 0.
INSTANTIATE_TEST_SUITE_P(Counts, MedianBars,
                         ::testing::Values(TMedianCase{{40, 30, 50, 35}, {0, 3}},
                                           TMedianCase{{40, 30, 50, 35, 45}, {0}}));

// name becomes the suffix of the test's name.
struct TLabelCase {
    const char* name;
    std::vector<double> q;  // 8 Q is below the curve: not convertible
};

class BarLabels : public CSummaryViewTest, public ::testing::WithParamInterface<TLabelCase> {};

// The texts above the bars (values, "Conversion not possible") stay inside the
// diagram: below its title line and clear of the unit above the plot.
TEST_P(BarLabels, TextsAboveTheBarsStayBelowTheTitleAndClearOfTheUnit) {
    AddSeries(GetParam().q);
    View();
    scope.doc->Summary().SetAveraging(0, kSummaryMean);
    CSummaryPainter::TResult r;
    Draw(&r);
    ASSERT_TRUE(r.valuesShown);
    // Both rects must be non-empty, or the bounds checked below would hold for any bar.
    ASSERT_FALSE(r.diagramTitle.isEmpty());
    ASSERT_FALSE(r.unitLabel.isEmpty());
    const auto bars = View().RightAreas().Entries();
    ASSERT_EQ(bars.size(), GetParam().q.size());
    for (const auto& bar : bars) {
        // The area is the bar and, above it, its text.
        EXPECT_GT(bar.rect.top(), r.diagramTitle.bottom()) << "series " << bar.id;
        EXPECT_FALSE(bar.rect.intersects(r.unitLabel)) << "series " << bar.id;
        // The bound of 3 plus 20 pixels is what the test requires of bar and text together, so an
        // area that lost its text fails here.
        EXPECT_GT(bar.rect.height(), 3 + 20) << "series " << bar.id << ": its text is missing";
    }
}

INSTANTIATE_TEST_SUITE_P(Summaries, BarLabels,
                         ::testing::Values(TLabelCase{"OneTallBar", {60}},
                                           TLabelCase{"Rising", {45, 50, 55, 60}},
                                           TLabelCase{"OneNotConvertible", {40, 45, 50, 8}},
                                           TLabelCase{"NoneConvertible", {8, 8, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Draws once with three convertible series and once with an unconvertible fourth added, then
// compares the areas of the first three bars.
TEST_F(CSummaryViewTest, ASeriesThatCannotBeConvertedLeavesTheOthersBarsAsTheyWere) {
    const auto barsOf = [&](const std::vector<double>& q) {
        // Clearing the data before each run gives the series ids 0, 1, 2, ... again, so the two
        // maps are keyed alike.
        scope.Data().Clear();
        AddSeries(q);
        View();
        scope.doc->Summary().SetAveraging(0, kSummaryMean);
        // Both runs use the same diagram order, so any shift of a bar comes from the added series
        // and not from a different order.
        scope.doc->Summary().SetDiagramOrder(0, 0);
        Draw();
        std::map<int, QRect> out;
        for (const auto& bar : View().RightAreas().Entries()) out[bar.id] = bar.rect;
        return out;
    };
    const std::map<int, QRect> convertible = barsOf({40, 45, 50});
    std::map<int, QRect> withFlat = barsOf({40, 45, 50, 8});
    ASSERT_EQ(withFlat.size(), 4u);
    // Series 3 is the one at 8 Q; with its bar taken out, every other bar must have the same rect
    // in both drawings.
    withFlat.erase(3);
    EXPECT_EQ(withFlat, convertible);
}

TEST_F(CSummaryViewTest, NamesWiderThanEightyPixelsEndInDots) {
    const QFontMetrics fm(QApplication::font());
    const QString longName = QStringLiteral("Pfeiler Nordseite Achse 12 unten links");
    const QString shortName = CSummaryPainter::ShortName(longName, fm);
    EXPECT_TRUE(shortName.endsWith(QStringLiteral("...")));
    // The dotted name fits in 80 pixels of the application font.
    EXPECT_LE(fm.horizontalAdvance(shortName), 80);
    // One more character would take it past 75, so the name is not cut much shorter than it needs
    // to be.
    EXPECT_GT(fm.horizontalAdvance(shortName + QLatin1Char('x')), 75);
    // A name that already fits is returned unchanged, with no dots added.
    EXPECT_EQ(CSummaryPainter::ShortName(QStringLiteral("W1"), fm), QStringLiteral("W1"));
}

// stacked tells whether the statistics and the settings are expected one above the other beside
// the list, instead of side by side.
struct TLayoutCase {
    const char* name;
    int n;
    int width;
    bool stacked;
};

class Layout : public CSummaryViewTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(Layout, TheBlocksBelowTheDiagramNeverOverlapAndTheListFitsBesideThem) {
    const TLayoutCase c = GetParam();
    std::vector<double> q;
    // The Q values run 30 to 54 and then start again, so the series differ in value.
    for (int i = 0; i < c.n; ++i) q.push_back(30 + i % 25);
    AddSeries(q);
    View().resize(c.width, 700);
    CSummaryPainter::TResult r;
    // Drawn settled, so that a scroll bar showing or hiding has already changed the layout width
    // before the blocks are measured.
    DrawSettled(&r);
    ASSERT_TRUE(r.drawn);
    EXPECT_EQ(r.stacked, c.stacked);
    // W is the width the blocks below the diagram may fill: 800 below a layout width of 860,
    // otherwise the layout width less 60. For example 1180 gives 1120, 900 gives 840, and 760
    // gives 800.
    const int W = View().LayoutWidth() < 860 ? 800 : View().LayoutWidth() - 60;
    // The order of this vector gives the block numbers in the failure messages: 0 list, 1
    // statistics, 2 settings, 3 comment.
    const std::vector<QRect> blocks{r.list, r.statistics, r.settings, r.comment};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Every block ends inside the scroll size, so scrolling reaches all of it.
        EXPECT_LE(blocks[i].bottom(), r.scrollSize.height()) << "block " << i;
        for (std::size_t j = i + 1; j < blocks.size(); ++j)
            EXPECT_FALSE(blocks[i].intersects(blocks[j])) << "blocks " << i << " and " << j;
    }
    // QRect's right() is the last column inside the rect, so the statistics start in the very next
    // column after the list.
    EXPECT_EQ(r.statistics.left(), r.list.right() + 1);
    if (c.stacked) {
        // Settings below the statistics; the list as tall as both at least,
        // taller only in steps of 20, until the statistics fit beside it.
        EXPECT_EQ(r.settings.topLeft(), r.statistics.bottomLeft() + QPoint(0, 1));
        const int both = r.statistics.height() + r.settings.height();
        EXPECT_GE(r.list.height(), both);
        // For example, with statistics and settings 130 tall together, a list of 170 passes and
        // one of 175 fails.
        EXPECT_EQ((r.list.height() - both) % 20, 0);
        EXPECT_LE(r.list.width() + r.statistics.width(), W);
        EXPECT_EQ(r.comment.top(), r.settings.bottom() + 1);
    } else {
        // Side by side, the list has its fixed height, whatever the number of series.
        EXPECT_EQ(r.list.height(), CSummaryPainter::kListHeight);
        EXPECT_EQ(r.settings.topLeft(), r.statistics.topRight() + QPoint(1, 0));
        // The comment starts one pixel below whichever of the two blocks ends lower.
        EXPECT_EQ(r.comment.top(), std::max(r.statistics.bottom(), r.settings.bottom()) + 1);
    }

    // The list height is kept while the width and the number of series stay;
    // a wider window works it out afresh, so a stacked list gets shorter.
    DrawSettled(&r);
    // The list height at the starting width, once the second settled drawing has kept it.
    const int kept = r.list.height();
    View().resize(c.width + 100, 700);
    CSummaryPainter::TResult wider;
    DrawSettled(&wider);
    // Below a layout width of 860 the blocks get 800 whatever the width, so only the wider layouts
    // are expected to give a shorter list.
    if (c.stacked && c.width >= 860) {
        EXPECT_LT(wider.list.height(), kept);
    }
    View().resize(c.width, 700);
    DrawSettled(&r);
    // Back at the starting width, the list height is the kept one again.
    EXPECT_EQ(r.list.height(), kept);
}

INSTANTIATE_TEST_SUITE_P(Widths, Layout,
                         ::testing::Values(TLayoutCase{"FewSeriesWide", 5, 1180, false},
                                           TLayoutCase{"ManySeriesNarrow", 300, 900, true},
                                           TLayoutCase{"ManySeriesNarrowest", 2000, 760, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What the user clicks ------------------------------------------------------------------

TEST_F(CSummaryViewTest, StatisticsCountTheUsedSeriesOfAllInTheSummary) {
    // 10 Q is below every curve: listed, not used.
    AddSeries({40, 45, 50, 10});
    View();
    const Report::CSummaryTexts texts(0);
    // Statistics of summary entry 0, which View() has just built.
    const TSummaryStatistics stats = scope.doc->Summary().CalcSummaryStatistics(0);
    // The first statistics value reads 3 used series out of the 4 in the summary.
    EXPECT_EQ(texts.StatisticsTexts(scope.doc->Summary(), 0, stats).values[0], u"= 3/4");
    CSummaryPainter::TResult r;
    Draw(&r);
    EXPECT_EQ(View().RightAreas().Count(), 4u);  // the flat bar is there too
}

TEST_F(CSummaryViewTest, TheOrderLabelIsAbsentForOneSeriesAndCyclesForTwo) {
    AddSeries({40});
    Draw();
    // With a single series there is no order label to click.
    EXPECT_FALSE(Item(CSummaryPainter::kItemOrder));
    AddSeries({45});
    std::vector<int> orders;
    // Each round draws again before clicking, so the click lands on the label's current area, and
    // then reads the order it left.
    for (int i = 0; i < 4; ++i) {
        Draw();
        Click(CSummaryPainter::kItemOrder);
        orders.push_back(scope.doc->Summary().GetDiagramOrder(0));
    }
    // First shown as a median summary: ordered by value, then on from there.
    EXPECT_EQ(orders, (std::vector<int>{2, 0, 1, 2}));
}

TEST_F(CSummaryViewTest, ClickingTheAveragingLabelSwitchesItAndTellsEveryView) {
    AddSeries({50, 40, 45});
    TViewRecorder other;
    scope.doc->RegisterView(&other);
    // The summary entry as a saved project would bring it: empty title, order -1, mean averaging.
    scope.doc->Summary().AppendLoadedEntry(u"", -1, kSummaryMean);  // saved as mean, no order chosen
    // Cleared, so the check below shows that drawing the loaded entry does not count as a change.
    scope.doc->SetModified(false);
    Draw();
    // Shown first as the mean: in measurement order, which the switch keeps.
    const std::vector<int> bars = BarOrder();
    EXPECT_EQ(bars, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(scope.doc->IsModified());
    Click(CSummaryPainter::kItemAveraging);
    EXPECT_EQ(scope.doc->Summary().GetAveraging(0), kSummaryMedian);
    // The other registered view got exactly one notice, with index -1.
    EXPECT_EQ(other.notices, (std::vector<int>{-1}));
    const Report::CSummaryTexts texts(0);
    EXPECT_EQ(texts.AveragingLabel(scope.doc->Summary(), 0), u"Median");
    Draw();
    // Each switch of the averaging keeps the measurement order of the bars.
    EXPECT_EQ(BarOrder(), bars);
    Click(CSummaryPainter::kItemAveraging);
    EXPECT_EQ(scope.doc->Summary().GetAveraging(0), kSummaryMean);
    Draw();
    EXPECT_EQ(BarOrder(), bars);
    // The recorder is a local, so it is unregistered before it goes out of scope while the
    // document lives on.
    scope.doc->UnregisterView(&other);
}

// Without a mouse: Tab goes from one clickable text to the next (order,
// averaging, comment) before it leaves the view, and Enter or Space clicks
// the one it is on.
TEST_F(CSummaryViewTest, TabReachesTheClickableTextsAndEnterClicksThem) {
    AddSeries({40, 45, 50});
    View();
    scope.doc->Summary().SetAveraging(0, kSummaryMean);
    // The answer the scripted comment dialog will give when the comment is clicked.
    ui.commentAnswers = {u"Typed"};
    Draw();
    View().activateWindow();
    // Key events reach the view only once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    View().clearFocus();
    View().setFocus(Qt::TabFocusReason);  // as Tab from the window's previous field
    // The order was settled when the summary was first built; each click steps it on.
    const int settled = scope.doc->Summary().GetDiagramOrder(0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Three orders, stepped with wrap-around: each click adds one, modulo 3.
    EXPECT_EQ((settled + 1) % 3, scope.doc->Summary().GetDiagramOrder(0));
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_EQ((settled + 2) % 3, scope.doc->Summary().GetDiagramOrder(0));
    // Tab moves from the order label to the averaging label; Enter on the keypad then clicks it.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(kSummaryMedian, scope.doc->Summary().GetAveraging(0));
    Draw();
    // The next Tab reaches the comment, and Return opens its dialog, which answers "Typed".
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(u"Typed", scope.doc->Summary().GetTitle(0));
    // Past the last text the focus leaves; back with Shift+Tab to the last one.
    Draw();
    QTest::keyClick(view.get(), Qt::Key_Tab);
    // A FocusedItem of 0 means that no clickable text has the focus.
    EXPECT_EQ(0, View().FocusedItem());
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Return with no item focused opened no second comment dialog.
    EXPECT_EQ(1u, ui.comments.size());
    QTest::keyClick(view.get(), Qt::Key_Backtab);
    EXPECT_EQ(CSummaryPainter::kItemComment, View().FocusedItem());
    QTest::keyClick(view.get(), Qt::Key_Backtab);
    EXPECT_EQ(CSummaryPainter::kItemAveraging, View().FocusedItem());
}

TEST_F(CSummaryViewTest, RightClickRemovesOneSeriesOrAllAndAddsAll) {
    AddSeries({40, 45, 50}, {u"Wall A", u"Wall B", u"Wall C"});
    Draw();
    const auto entries = View().RightAreas().Entries();
    // The area of the bar of series 1, the middle one.
    const auto bar = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.id == 1; });
    ASSERT_NE(bar, entries.end());

    ui.menuAnswers = {1};
    View().RightClickAt(bar->rect.center(), QPoint());
    ASSERT_EQ(ui.contextMenus.size(), 1u);
    // Four menu entries: the command for this one series, a separator, and two more below it.
    ASSERT_EQ(ui.contextMenus[0].size(), 4u);
    EXPECT_EQ(ui.contextMenus[0][0].text, u"Remove series Wall B");
    EXPECT_TRUE(ui.contextMenus[0][1].separator);
    EXPECT_EQ(scope.Data().GetUseInSummary(1), 0);
    EXPECT_EQ(scope.Data().GetUseInSummary(0), 1);

    // Beside the bars only the two commands for all series.
    ui.menuAnswers = {2};
    View().RightClickAt(QPoint(5, 5), QPoint());
    EXPECT_EQ(ui.contextMenus[1].size(), 2u);
    // Answered with 2 beside the bars, all three series leave the summary; answered with 3, they
    // all come back.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scope.Data().GetUseInSummary(i), 0);
    ui.menuAnswers = {3};
    View().RightClickAt(QPoint(5, 5), QPoint());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scope.Data().GetUseInSummary(i), 1);
}

TEST_F(CSummaryViewTest, TheCommentIsEditedThroughTheDialog) {
    AddSeries({40, 45});
    Draw();
    // The first dialog is cancelled; the second returns a comment of two lines.
    ui.commentAnswers = {std::nullopt, std::u16string(u"North wall\r\nlevel 2")};
    Click(CSummaryPainter::kItemComment);  // cancelled
    EXPECT_EQ(scope.doc->Summary().GetTitle(0), u"");
    Draw();
    Click(CSummaryPainter::kItemComment);
    EXPECT_EQ(scope.doc->Summary().GetTitle(0), u"North wall\r\nlevel 2");
    // Both dialogs started from an empty comment, since the cancelled one changed nothing.
    EXPECT_EQ(ui.comments, (std::vector<std::u16string>{u"", u""}));
}

TEST_F(CSummaryViewTest, AChangeOfTheSummaryShowsAtTheNextRepaintAndAHoverRedoesNothing) {
    AddSeries({40, 45, 50});
    Draw();
    const auto count = [&](int id) {
        const auto& e = view->LeftAreas().Entries();
        return std::count_if(e.begin(), e.end(), [&](const auto& a) { return a.inUse && a.id == id; });
    };
    EXPECT_EQ(count(CSummaryPainter::kItemComment), 1);  // "[Add]"
    // The content's address is kept to show that a repaint and a hover leave the worked content in
    // place.
    const CSummaryContent* worked = &view->Content();
    Repaint();
    view->HoverAt(Item(CSummaryPainter::kItemAveraging)->rect.center());
    Repaint();
    EXPECT_EQ(view->Hovered(), CSummaryPainter::kItemAveraging);
    EXPECT_EQ(&view->Content(), worked);

    // Changed without a rebuild, as the comment dialog and the labels do.
    scope.doc->Summary().SetTitle(0, u"north wall level two");
    Repaint();
    // The set title takes four comment areas in use, where the empty one took a single area.
    EXPECT_EQ(count(CSummaryPainter::kItemComment), 4);
    scope.doc->Summary().SetAveraging(0, kSummaryMedian);
    const QImage image = Repaint();
    const auto bars = view->RightAreas().Entries();
    const auto median = std::find_if(bars.begin(), bars.end(), [](const auto& b) { return b.id == 1; });
    ASSERT_NE(median, bars.end());
    // With the median of 40, 45 and 50, series 1 at 45 is the median, and it shows the median
    // colour after only a repaint.
    EXPECT_EQ(image.pixelColor(median->rect.center().x(), median->rect.bottom() - 2),
              CColorScheme::MedianBar());
}

TEST_F(CSummaryViewTest, TheMouseAndTheKeyboardWorkOnAScrolledPage) {
    AddSeries({40, 45, 50}, {u"Wall A", u"Wall B", u"Wall C"});
    // 320 pixels tall, so the page is taller than the viewport and scrolls.
    View().resize(900, 320);
    scope.doc->Summary().SetAveraging(0, kSummaryMean);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QWidget* port = view->viewport();
    // Painting the viewport lays the page out, so that ScrollSize and the scroll bar ranges are
    // known.
    port->repaint();
    const QSize page = view->ScrollSize();
    ASSERT_GT(page.height(), port->height());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    port->repaint();
    // The scroll offset, which turns page coordinates into viewport coordinates.
    const QPoint offset(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    ASSERT_GT(offset.y(), 0);

    const auto averaging = Item(CSummaryPainter::kItemAveraging);
    ASSERT_TRUE(averaging);
    const QPoint label = averaging->rect.center() - offset;
    ASSERT_TRUE(port->rect().contains(label));
    // Events as the window system hands them to the viewport, in its own
    // coordinates.
    const auto mouse = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
        // A press carries its button in the buttons held; a move carries none, as the window
        // system sends it.
        QMouseEvent event(type, QPointF(at), QPointF(port->mapToGlobal(at)), button,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QCoreApplication::sendEvent(port, &event);
    };
    mouse(QEvent::MouseMove, label, Qt::NoButton);
    EXPECT_EQ(view->Hovered(), CSummaryPainter::kItemAveraging);
    EXPECT_EQ(port->cursor().shape(), Qt::PointingHandCursor);
    // 200 pixels below the label there is no clickable text, so the hover ends and the arrow
    // cursor returns.
    mouse(QEvent::MouseMove, label + QPoint(0, 200), Qt::NoButton);
    EXPECT_EQ(view->Hovered(), 0);
    EXPECT_EQ(port->cursor().shape(), Qt::ArrowCursor);
    mouse(QEvent::MouseButtonPress, label, Qt::LeftButton);
    EXPECT_EQ(scope.doc->Summary().GetAveraging(0), kSummaryMedian);

    // The bars are above the visible part: back to the top for the right button.
    view->verticalScrollBar()->setValue(0);
    port->repaint();
    const auto bars = view->RightAreas().Entries();
    const auto wallC = std::find_if(bars.begin(), bars.end(), [](const auto& b) { return b.id == 2; });
    ASSERT_NE(wallC, bars.end());
    ui.menuAnswers = {0};
    // At the top the offset is 0, so the bar's page rect can be used as viewport coordinates
    // directly.
    mouse(QEvent::MouseButtonPress, wallC->rect.center(), Qt::RightButton);
    ASSERT_EQ(ui.contextMenus.size(), 1u);
    EXPECT_EQ(ui.contextMenus[0][0].text, u"Remove series Wall C");

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C puts the export text on the clipboard as Unicode text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q(view->ExportText()));
}

// --- Texts, pictures, prints ---------------------------------------------------------------

TEST_F(CSummaryViewTest, CopyPutsWindows1252BytesWithAZeroAndUnicodeText) {
    AddSeries({40, 45}, {u"Wand S\u00fcd", u"Pfeiler \"B\""});
    View();
    QGuiApplication::clipboard()->clear();
    View().Copy();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    const QByteArray bytes = mime->data(QStringLiteral("text/plain;charset=windows-1252"));
    const std::u16string text = View().ExportText();
    ASSERT_FALSE(text.empty());
    // The Windows-1252 bytes are exactly the export text converted, followed by a single zero
    // byte.
    EXPECT_EQ(bytes.toStdString(), Text::ToCp1252(text) + std::string(1, '\0'));
    EXPECT_TRUE(
        bytes.contains(QByteArray("Wand S\xfc"
                                  "d")));
    EXPECT_TRUE(bytes.contains(QByteArray("Pfeiler \"B\"")));
    EXPECT_TRUE(bytes.endsWith(QByteArray(1, '\0')));
    EXPECT_EQ(mime->text(), Q(text));
}

TEST_F(CSummaryViewTest, AnEmptySummaryDrawsPrintsCopiesAndExportsNothing) {
    AddSeries({40});
    // Takes every series out of the summary, leaving it with nothing to draw.
    scope.Data().SetUseInSummaryAll(0);
    CSummaryPainter::TResult r;
    const QImage image = Draw(&r);
    EXPECT_FALSE(r.drawn);
    QImage white(image.size(), image.format());
    white.fill(Qt::white);
    // The whole image is still the white it was filled with.
    EXPECT_EQ(image, white);
    EXPECT_TRUE(View().ExportText().empty());

    // The clipboard takes ownership of the mime data handed to it.
    auto* before = new QMimeData;
    before->setText(QStringLiteral("kept"));
    QGuiApplication::clipboard()->setMimeData(before);
    View().Copy();
    View().CopyPicture();
    // Neither copy replaced what was on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    const fs::path pdf = scope.Dir() / "empty.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // Print reports success but writes no file at all.
    EXPECT_TRUE(View().Print(printer));
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(CSummaryViewTest, PictureAndPrintShowThePage) {
    AddSeries({40, 45, 50});
    View();
    QGuiApplication::clipboard()->clear();
    View().CopyPicture();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    // An SVG form is offered exactly when vector pictures are made.
    EXPECT_EQ(Pictures::MakesVectorPictures(), mime->hasFormat(QStringLiteral("image/svg+xml")));
    const QImage picture = qvariant_cast<QImage>(mime->imageData());
    EXPECT_EQ(picture.size(), View().PageSize());
    // 5000 dots per metre, which is about 127 dots per inch.
    EXPECT_EQ(picture.dotsPerMeterX(), 5000);
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white));

    const fs::path pdf = scope.Dir() / "summary.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(View().Print(printer));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One page, however tall the summary.
    std::size_t pages = 0;
    // Counts the page objects; the newline in the pattern keeps the "/Type /Pages" tree object
    // from counting.
    for (std::size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
         at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 1u);

    // The picture's page is the one a narrow window scrolls over.
    View().resize(820, 700);
    DrawSettled(nullptr);
    // After a settled drawing at 820, the picture's page size equals the size the window scrolls
    // over.
    EXPECT_EQ(View().PageSize(), View().ScrollSize());
}

}  // namespace
