#pragma once
// The drawn summary on a scratch document, shared by its tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SeriesTestSupport.h"
#include "doc/DocView.h"
#include "text/Encoding.h"
#include "views/summary/SummaryView.h"

namespace SummaryTest {

using namespace SeriesTest;

struct TViewRecorder : IDocView {
    std::vector<int> notices;
    void OnDocChanged(int index) override { notices.push_back(index); }
};

class CSummaryViewTest : public ::testing::Test {
  protected:
    // `values` in Q, one series each; names "S1", "S2", ... unless given.
    void AddSeries(const std::vector<double>& values, std::vector<std::u16string> names = {}) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            TSeriesSetup setup;
            setup.impactCounter = static_cast<std::uint16_t>(scope.Data().GetCount() + 1);
            setup.name = i < names.size() ? names[i] : u"S" + Text::FromUtf8(std::to_string(i + 1));
            setup.q = std::vector<double>(5, values[i]);
            scope.Add(setup);
        }
    }
    CSummaryView& View() {
        if (!view) {
            view = std::make_unique<CSummaryView>(*scope.doc, 0);
            view->SetUserInterface(&ui);
            view->resize(900, 700);
            view->show();
        }
        scope.doc->Summary().BuildSummary(scope.Data());
        return *view;
    }
    // Draws as the screen does, onto an image of the page's size.
    QImage Draw(CSummaryPainter::TResult* result = nullptr) {
        View();
        return Repaint(result);
    }
    // Draws again while the page's new scroll size shows or hides a scroll bar
    // and so changes the width, as the window does.
    void DrawSettled(CSummaryPainter::TResult* result) {
        QCoreApplication::processEvents();
        int width = -1;
        for (int i = 0; i < 4 && width != View().LayoutWidth(); ++i) {
            width = View().LayoutWidth();
            Draw(result);
            QCoreApplication::processEvents();  // the scroll bars come and go here
        }
    }
    // The same without building the summary first, as a hover or a scroll does.
    QImage Repaint(CSummaryPainter::TResult* result = nullptr) {
        CSummaryView& v = *view;
        QImage image(3000, 1600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const CSummaryPainter::TResult r = v.Render(painter, true, image.rect());
        if (result) *result = r;
        return image;
    }
    std::optional<CSensitiveArea::TEntry> Item(int id) {
        for (const auto& e : view->LeftAreas().Entries())
            if (e.id == id) return e;
        return std::nullopt;
    }
    // The series of the bars, left to right.
    std::vector<int> BarOrder() {
        std::vector<int> bars;
        for (const auto& e : view->RightAreas().Entries()) bars.push_back(e.id);
        return bars;
    }
    void Click(int id) {
        const auto item = Item(id);
        ASSERT_TRUE(item) << "no item " << id;
        View().LeftClickAt(item->rect.center());
    }

    CDocScope scope;
    CScriptedUi ui;
    std::unique_ptr<CSummaryView> view;
};

}  // namespace SummaryTest
