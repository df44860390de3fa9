// The user-interface thread's share of what a superintendent does with the 452-topic form:
// opening an inspection (building its shell with the sections overview, laid out and painted
// once); answering on the page of its largest chapter (opening it, a page step, a keystroke,
// a chip tap, its Tab-order pass); opening that chapter grown to the most topics a section
// may hold; exporting it with 100 photos, where the figure is the longest time the event
// loop went without turning while the export ran; and the findings register of a large fleet.

#include "bench_main.h"
#include "core/template_limits.h"
#include "export/full_report_fixture.h"
#include "state/app_state.h"
#include "state/inspection_controller.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "ui/controls/choice_buttons.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/topic_row_model.h"
#include "ui/kit/focus_order.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform.h"
#include "ui/screens/export/export_screen.h"
#include "ui/screens/home/findings_tab.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/section_topics_screen.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/inspection/topic_screen.h"
#include "ui/screens/inspection/topic_search_screen.h"
#include "ui/screens/inspection/unanswered_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Answers the save dialog with a file in a folder of its own; no other picker is used.
class BenchPlatform : public Platform
{
public:
    QString savePath;

    QFuture<std::optional<QString>> openFile(QWidget *, const QString &, const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<std::optional<QString>> saveFileLocation(QWidget *, const QString &, const QString &,
                                                     const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>(savePath));
    }
    QFuture<std::optional<QString>> chooseFolder(QWidget *, const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<std::optional<QDate>> pickDate(QWidget *, QDate, QDate, QDate) override
    {
        return QtFuture::makeReadyFuture(std::optional<QDate>());
    }
    QFuture<std::optional<QTime>> pickTime(QWidget *, QTime) override
    {
        return QtFuture::makeReadyFuture(std::optional<QTime>());
    }
    void openWithDefaultProgram(const QString &) override { }
};

// Runs the event loop until the future is finished: the state's steps resume in it.
template<typename T> void settle(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// A key pressed and released in the widget, as the keyboard sends it.
void typeKey(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Types the character into the field and takes it back, in turn, timing each keystroke until
// the window has repainted; the most rows shown is counted.
void timeKeystrokes(benchmark::State &bench, QLineEdit *field, QWidget *window, Qt::Key key,
                    const QString &text, const std::function<int()> &rowsShown)
{
    bool grow = true;
    int rows = 0;
    for (auto _ : bench) {
        QElapsedTimer timer;
        timer.start();
        typeKey(field, grow ? key : Qt::Key_Backspace, grow ? text : QString());
        window->repaint();
        QCoreApplication::processEvents();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        rows = std::max(rows, rowsShown());
        grow = !grow;
    }
    bench.counters["rows"] = rows;
}

struct Window
{
    FullReportFixture &fixture = fullReportFixture();
    AppState state {fixture.repository};
    BenchPlatform platform;
    HullmarkApp app {fixture.repository, state, platform};

    Window()
    {
        app.resize(1280, 800);
        app.show();
        QCoreApplication::processEvents();
    }
};

void openShell(benchmark::State &bench)
{
    Window window;
    for (auto _ : bench) {
        auto inspection = std::make_shared<Inspection>(window.fixture.inspection);
        QElapsedTimer timer;
        timer.start();
        window.app.navigator().push(new InspectionShell(window.app, inspection));
        window.app.repaint();
        QCoreApplication::processEvents();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window.app.navigator().back();
        QCoreApplication::processEvents();
        settle(window.state.flushInspections());
    }
    bench.counters["topics"] = double(window.fixture.topics);
}
BENCHMARK(openShell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Chapter 4 of the form (its largest), as the user works through it: the shell is open, the
// section page is pushed over it.
struct ChapterPage
{
    Window window;
    InspectionShell *shell = nullptr;
    SectionTopicsScreen *page = nullptr;

    // unanswered: the inspection as just started, every topic open. topics: the chapter's
    // topics repeated (with new ids) up to this many, unanswered; 0 keeps the chapter.
    explicit ChapterPage(int topicsPerPage = 0, bool unanswered = false, int topics = 0)
    {
        auto inspection = std::make_shared<Inspection>(window.fixture.inspection);
        inspection->tmpl.settings.topicsPerPage = topicsPerPage;
        if (unanswered) {
            inspection->answers.clear();
            inspection->findings.clear();
            inspection->jobs.clear();
        }
        if (topics > 0) {
            QList<TopicDef> &chapter = inspection->tmpl.sections[3].topics;
            const QList<TopicDef> kinds = chapter;
            for (qsizetype i = chapter.size(); i < topics; ++i) {
                TopicDef topic = kinds.at(i % kinds.size());
                topic.id = QStringLiteral("bench-topic-%1").arg(i);
                topic.code = QStringLiteral("4.%1").arg(i + 1);
                chapter.append(topic);
            }
        }
        shell = new InspectionShell(window.app, inspection);
        window.app.navigator().push(shell);
        QCoreApplication::processEvents();
    }

    QString chapterId() const { return shell->controller().inspection().tmpl.sections.at(3).id; }

    void open()
    {
        page = new SectionTopicsScreen(window.app, &shell->controller(), chapterId());
        window.app.navigator().push(page);
        window.app.repaint();
        QCoreApplication::processEvents();
    }

    void close()
    {
        window.app.navigator().pop(page);
        page = nullptr;
        QCoreApplication::processEvents();
    }
};

// topics: as ChapterPage's; the chapter grown to 2,000 is the largest section a template may
// hold, shown whole.
void openChapter(benchmark::State &bench, int topics)
{
    ChapterPage chapter(0, false, topics);
    int widgets = 0;
    int cards = 0;
    for (auto _ : bench) {
        QElapsedTimer timer;
        timer.start();
        chapter.open();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        widgets = int(chapter.page->findChildren<QWidget *>().size());
        cards = int(chapter.page->cards().size());
        chapter.close();
    }
    bench.counters["cards"] = cards;
    bench.counters["widgets"] = widgets;
}
BENCHMARK_CAPTURE(openChapter, form, 0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(openChapter, largest_section, templatelimits::maxSectionTopics)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The largest section scrolled to its end a jump at a time, as far as the bar goes: every card
// made, a batch at a time. The whole should stay linear in the section's size.
void scrollChapterToEnd(benchmark::State &bench)
{
    ChapterPage chapter(0, false, templatelimits::maxSectionTopics);
    int jumps = 0;
    for (auto _ : bench) {
        chapter.open();
        QScrollBar *bar = chapter.page->cardList()->verticalScrollBar();
        QElapsedTimer timer;
        timer.start();
        jumps = 0;
        while (chapter.page->cards().size() < templatelimits::maxSectionTopics && jumps < 1000) {
            bar->setValue(bar->maximum());
            chapter.window.app.repaint();
            QCoreApplication::processEvents();
            ++jumps;
        }
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        chapter.close();
    }
    bench.counters["jumps"] = jumps;
}
BENCHMARK(scrollChapterToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The Tab-order pass over the whole-chapter page: as after cards were made behind the foot
// (the foot's buttons linked in after the page's first stop, so every card stands out of
// place), and again over the page just ordered.
void focusOrder(benchmark::State &bench, bool ordered)
{
    ChapterPage chapter;
    chapter.open();
    const QList<QWidget *> widgets = chapter.page->findChildren<QWidget *>();
    QWidget *firstStop = nullptr;
    int stops = 0;
    for (QWidget *widget : widgets) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->focusProxy() == nullptr) {
            firstStop = firstStop != nullptr ? firstStop : widget;
            ++stops;
        }
    }
    for (auto _ : bench) {
        if (!ordered) {
            QWidget::setTabOrder(firstStop, chapter.page->backButton());
            QWidget::setTabOrder(chapter.page->backButton(), chapter.page->forwardButton());
        }
        QElapsedTimer timer;
        timer.start();
        orderFocusByLayout(chapter.page);
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    bench.counters["widgets"] = double(widgets.size());
    bench.counters["stops"] = stops;
}
BENCHMARK_CAPTURE(focusOrder, cards_behind_foot, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(focusOrder, ordered, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void pageStep(benchmark::State &bench)
{
    ChapterPage chapter(5);
    chapter.open();
    for (auto _ : bench) {
        QElapsedTimer timer;
        timer.start();
        // Forward through the pages, then back; each step is one page change.
        if (chapter.page->forwardButton()->text() == QLatin1String("Next Page"))
            chapter.page->forwardButton()->click();
        else
            chapter.page->backButton()->click();
        chapter.window.app.repaint();
        QCoreApplication::processEvents();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(pageStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A keystroke in the remarks of a card in the middle of the whole-chapter page, until every
// listener (the cards, the header, the shell's overview and badges) has caught up and the
// window has painted the change.
void keystroke(benchmark::State &bench)
{
    ChapterPage chapter;
    chapter.open();
    TopicCard *card = chapter.page->cards().at(chapter.page->cards().size() / 2);
    MultiLineField *field = card->remarksField();
    field->setFocus();
    QCoreApplication::processEvents();
    for (auto _ : bench) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(field, &release);
        QCoreApplication::processEvents();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

// A tap on a chip of the first card, until the marks, counts and notices have followed.
void chipTap(benchmark::State &bench)
{
    ChapterPage chapter;
    chapter.open();
    ChoiceButtons *choices = nullptr;
    for (TopicCard *card : chapter.page->cards()) {
        choices = qobject_cast<ChoiceButtons *>(card->answerControl());
        if (choices != nullptr)
            break;
    }
    if (choices == nullptr) {
        bench.SkipWithError("no choice topic in the chapter");
        return;
    }
    int i = 0;
    for (auto _ : bench) {
        QAbstractButton *chip = choices->chips().at(i++ % choices->chips().size());
        const QPointF centre = QRectF(chip->rect()).center();
        QElapsedTimer timer;
        timer.start();
        QMouseEvent press(QEvent::MouseButtonPress, centre, chip->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chip, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, chip->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chip, &release);
        QCoreApplication::processEvents();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(chipTap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// A keystroke in the search field over every topic of the form, until the result rows are
// shown: the query grows by "e" and shrinks again, each step a new set of matches.
void searchKeystroke(benchmark::State &bench)
{
    ChapterPage chapter;
    auto *page = new TopicSearchScreen(chapter.window.app, &chapter.shell->controller());
    chapter.window.app.navigator().push(page);
    QCoreApplication::processEvents();
    QLineEdit *field = page->searchField();
    field->setFocus();
    field->setText(QStringLiteral("th"));
    QCoreApplication::processEvents();
    timeKeystrokes(bench, field, &chapter.window.app, Qt::Key_E, QStringLiteral("e"),
                   [page] { return int(page->model()->rows().size()); });
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

// Back from a topic page on which a topic was just answered, until the page below (the
// unanswered list of every topic, or the sections overview) has followed and painted.
void returnAfterAnswering(benchmark::State &bench, bool unansweredList)
{
    ChapterPage chapter(0, true);
    InspectionController &controller = chapter.shell->controller();
    UnansweredScreen *list = nullptr;
    if (unansweredList) {
        list = new UnansweredScreen(chapter.window.app, &controller);
        chapter.window.app.navigator().push(list);
    }
    QCoreApplication::processEvents();
    const QList<std::pair<SectionDef, TopicDef>> open = controller.inspection().unansweredTopics();
    int next = 0;
    for (auto _ : bench) {
        const auto &[section, topic] = open.at(next++ % open.size());
        auto *page = new TopicScreen(chapter.window.app, &controller, section.id, topic.id);
        chapter.window.app.navigator().push(page);
        QCoreApplication::processEvents();
        controller.setValue(topic, QStringLiteral("Yes"));
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        chapter.window.app.navigator().pop(page);
        chapter.window.app.repaint();
        QCoreApplication::processEvents();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    bench.counters["rows"] = list != nullptr ? double(list->model()->rows().size()) : 0.0;
}
BENCHMARK_CAPTURE(returnAfterAnswering, unanswered_list, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(returnAfterAnswering, overview, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

void exportStall(benchmark::State &bench, ExportFormat format)
{
    QTemporaryDir folder;
    Window window;
    window.platform.savePath = folder.filePath(format == ExportFormat::pdf ? QStringLiteral("report.pdf")
                                                                           : QStringLiteral("report.docx"));
    auto *shell = new InspectionShell(window.app, std::make_shared<Inspection>(window.fixture.inspection));
    window.app.navigator().push(shell);
    shell->selectIndex(int(shell->tabs().size()) - 1);
    auto *page = qobject_cast<ExportScreen *>(shell->tabPage(InspectionShell::Tab::exporting));
    double longest = 0;
    for (auto _ : bench) {
        QElapsedTimer whole;
        whole.start();
        QFuture<void> done = page->exportAs(format);
        QElapsedTimer tick;
        tick.start();
        // A timer that fires as often as the loop turns: the gaps between its ticks are the
        // stalls a user would feel.
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, double(tick.nsecsElapsed()) / 1e6);
            tick.restart();
        });
        probe.start();
        settle(done);
        probe.stop();
        bench.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    bench.counters["longestStallMs"] = longest;
}
BENCHMARK_CAPTURE(exportStall, pdf, ExportFormat::pdf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(exportStall, docx, ExportFormat::docx)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// ---- The findings register ----------------------------------------------------------------
// 2,000 inspections of 10 findings each in a data folder on disk: the register tab's first
// screen, from a warm summary cache and with none, and a keystroke in its search field.

struct Fleet
{
    QTemporaryDir dir;
    IoStorage storage {dir.path(), dir.filePath(QStringLiteral("cache"))};
    Repository repository {storage};

    Fleet()
    {
        settle(storage.init());
        Template form;
        form.id = QStringLiteral("fleet-form");
        form.name = QStringLiteral("Fleet form");
        SectionDef section;
        section.id = QStringLiteral("s1");
        section.number = 1;
        section.title = QStringLiteral("Hull");
        for (int t = 0; t < 10; ++t) {
            TopicDef topic;
            topic.id = QStringLiteral("t%1").arg(t);
            topic.code = QStringLiteral("1.%1").arg(t + 1);
            topic.label = QStringLiteral("Condition of item %1 on deck").arg(t + 1);
            section.topics.append(topic);
        }
        form.sections.append(section);
        settle(repository.saveTemplate(form));
        const QStringList vessels {QStringLiteral("Nordic Star"), QStringLiteral("Baltic Dawn"),
                                   QStringLiteral("Cape Argus"), QStringLiteral("Sea Wind")};
        const QStringList categories {QStringLiteral("Hull"), QStringLiteral("Safety"),
                                      QStringLiteral("Machinery"), QStringLiteral("Navigation"),
                                      QStringLiteral("Pollution")};
        for (int i = 0; i < inspections; ++i) {
            Inspection inspection;
            inspection.id = QStringLiteral("insp-%1").arg(i, 4, 10, QLatin1Char('0'));
            inspection.tmpl = form;
            inspection.templateId = form.id;
            inspection.createdAt = DateTime::local(QDate(2024, 1, 1).addDays(i / 3), 9);
            for (int f = 0; f < findingsEach; ++f) {
                Finding finding;
                finding.id = QStringLiteral("f%1-%2").arg(i).arg(f);
                finding.topicId = form.sections[0].topics[f].id;
                finding.topicCode = form.sections[0].topics[f].code;
                finding.title = QStringLiteral("Corrosion found at frame %1").arg(i * 10 + f);
                finding.category = categories.at((i + f) % categories.size());
                finding.vessel = vessels.at(i % vessels.size());
                finding.notes = QStringLiteral("Wastage measured and photographed; see the photos.");
                finding.dueDate = DateTime::local(QDate(2026, 1, 1).addDays((i * 7 + f) % 700));
                finding.closed = (i + f) % 3 == 0;
                inspection.findings.append(finding);
            }
            settle(repository.saveInspection(inspection));
        }
    }

    static constexpr int inspections = 2000;
    static constexpr int findingsEach = 10;
};

Fleet &fleet()
{
    static Fleet made;
    return made;
}

struct RegisterWindow
{
    AppState state {fleet().repository};
    BenchPlatform platform;
    std::unique_ptr<HullmarkApp> app;

    explicit RegisterWindow(bool warm)
    {
        if (!warm)
            QFile::remove(
                QDir(fleet().dir.path()).filePath(QStringLiteral("cache/inspection_summaries.json")));
    }
    // Loads the state and shows the home screen on its inspections tab.
    void open()
    {
        settle(state.load());
        app = std::make_unique<HullmarkApp>(fleet().repository, state, platform);
        app->resize(1280, 800);
        app->show();
        QCoreApplication::processEvents();
    }
    HomeScreen *home() const { return qobject_cast<HomeScreen *>(app->navigator().top()); }
    void showRegister()
    {
        home()->setCurrentTab(HomeScreen::findingsTab);
        app->repaint();
        QCoreApplication::processEvents();
    }
};

// The register's first screen, the state loaded and the home screen shown.
void registerFirstScreen(benchmark::State &bench)
{
    fleet();
    int rows = 0;
    for (auto _ : bench) {
        RegisterWindow window(true);
        window.open();
        QElapsedTimer timer;
        timer.start();
        window.showRegister();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        rows = window.home()->findings()->model()->rowCount();
        bench.counters["inspections"] = double(window.state.inspections().size());
    }
    bench.counters["rows"] = rows;
}
BENCHMARK(registerFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From a start with no summary cache to the register's first screen: the records are read and
// summarised again (on the pool), then the tab is shown.
void registerWithoutCache(benchmark::State &bench)
{
    fleet();
    for (auto _ : bench) {
        RegisterWindow window(false);
        QElapsedTimer timer;
        timer.start();
        window.open();
        window.showRegister();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(registerWithoutCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A keystroke in the register's search field over 20,000 findings, until the rows are shown.
void registerKeystroke(benchmark::State &bench)
{
    RegisterWindow window(true);
    window.open();
    window.showRegister();
    auto *field = window.home()->findings()->findChild<QLineEdit *>(QStringLiteral("registerSearch"));
    field->setFocus();
    field->setText(QStringLiteral("frame 1"));
    QCoreApplication::processEvents();
    timeKeystrokes(bench, field, window.app.get(), Qt::Key_2, QStringLiteral("2"),
                   [&window] { return window.home()->findings()->model()->rowCount(); });
}
BENCHMARK(registerKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv);
}
