/*
 * Fills an application state with fixed sample records and keeps a list of named shots, each a
 * function that brings a fresh window to one screen. The constructor stores the inspections, a
 * deleted one and the photos first, so the state must be loaded before it runs; the shots read
 * those records back when they are called. A shot pushes pages or opens a dialog and returns
 * without waiting for an answer, then the caller runs the event loop, calls render() and rejects
 * the dialog. The shots share one state, so what one of them changes, such as the PIN, is still
 * there for the next. Asynchronous work is awaited by running the event loop, not by blocking the
 * thread.
 */
#include "tools/screenshots/shot_set.h"

#include "app/dialog_signature_asker.h"
#include "core/date_time.h"
#include "core/finding.h"
#include "core/ids.h"
#include "core/job.h"
#include "state/admin_settings.h"
#include "state/app_state.h"
#include "state/inspection_controller.h"
#include "state/inspection_entry.h"
#include "state/signature_asker.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "ui/controls/card.h"
#include "ui/controls/choice_buttons.h"
#include "ui/controls/date_field.h"
#include "ui/controls/date_range_field.h"
#include "ui/controls/date_time_field.h"
#include "ui/controls/group_label.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/signature_pad.h"
#include "ui/controls/status_legend.h"
#include "ui/controls/step_slider.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/screens/admin/admin_screen.h"
#include "ui/screens/admin/backup_dialogs.h"
#include "ui/screens/admin/deleted_items_screen.h"
#include "ui/screens/admin/fleet_editor_screen.h"
#include "ui/screens/admin/lookups_editor_screen.h"
#include "ui/screens/admin/structure_editor_screen.h"
#include "ui/screens/admin/template_settings_screen.h"
#include "ui/screens/admin/topic_editor_screen.h"
#include "ui/screens/admin/vessel_edit_screen.h"
#include "ui/screens/export/export_screen.h"
#include "ui/screens/home/findings_tab.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/inspection_file_flow.h"
#include "ui/screens/home/inspection_row_model.h"
#include "ui/screens/home/inspections_tab.h"
#include "ui/screens/inspection/edit_details_screen.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/section_topics_screen.h"
#include "ui/screens/inspection/start_inspection_screen.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/inspection/topic_screen.h"
#include "ui/screens/inspection/topic_search_screen.h"
#include "ui/screens/inspection/unanswered_screen.h"
#include "ui/screens/photos/markup_canvas.h"
#include "ui/screens/photos/photo_markup_dialog.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui/screens/records/job_edit_screen.h"
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <functional>

namespace screenshots {

namespace {

// Keeps the event loop running for about the given time, so that layouts, timers and posted
// results go on while a shot waits. The clock is read before each round, so the wait can end a few
// milliseconds late, and a time of 0 returns without handling any event.
void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // A round handles what is pending for up to 10 ms; the short sleep after it keeps an idle
        // wait from using a whole processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Turns a future into a plain result on the main thread. Results may be delivered through this
// thread's event loop, so blocking in future.result() straight away could wait for something that
// can then no longer happen. There is no time limit: a future that needs a user's answer must not
// be passed here.
template<typename T> T wait(QFuture<T> future)
{
    while (!future.isFinished())
        spinFor(10);
    // A void future has no result to return, but waitForFinished() still rethrows an exception
    // stored in it, as result() does in the other branch, so a failed write is not passed over in
    // silence.
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The newest draft, read in full (the completed one is written again when its shots close).
std::shared_ptr<Inspection> firstInspection(AppState &state)
{
    // Takes the first entry that is not completed and so relies on the order of the state's list.
    // The entry alone is not enough for a page: openInspection() reads the whole record, and
    // wait() keeps events running meanwhile.
    for (const auto &entry : state.inspections()) {
        if (!entry->completed())
            return wait(state.openInspection(entry));
    }
    // With no draft left the first entry is opened whatever its condition. The list must hold at
    // least one entry, which prepareInspections() sees to, since first() may not be called on an
    // empty list.
    return wait(state.openInspection(state.inspections().first()));
}

// The completed inspection, read in full.
std::shared_ptr<Inspection> completedInspection(AppState &state)
{
    // The counterpart of firstInspection(): the first completed entry in list order. It falls back
    // to a draft, so a caller gets an inspection in either case but cannot count on it being
    // completed.
    for (const auto &entry : state.inspections()) {
        if (entry->completed())
            return wait(state.openInspection(entry));
    }
    return firstInspection(state);
}

// One deleted inspection, at a fixed time so that its row reads the same on every run.
void prepareDeletedItem(AppState &state)
{
    // Built by hand and stored through the repository, unlike the inspections made with
    // startInspection(). The fixed id gives the record the same key on each run.
    Inspection inspection;
    inspection.id = QStringLiteral("deleted-ocean-pearl");
    // The inspection holds its own copy of the template, and the template id and the header field
    // ids below are taken from that copy, so the three agree.
    inspection.tmpl = state.templates().first()->copy();
    inspection.templateId = inspection.tmpl.id;
    // Header values are stored under the field's id, not its label, so the vessel field is looked
    // up by label first. Case is ignored; a template without such a field leaves the inspection
    // without a vessel name.
    for (const TopicDef &field : inspection.tmpl.initialFields) {
        if (field.label.compare(QStringLiteral("Vessel"), Qt::CaseInsensitive) == 0)
            inspection.initialData.insert(field.id, QStringLiteral("OCEAN PEARL"));
    }
    // The record has to be in the store before it can be moved to the deleted items, so the save
    // is awaited before the move starts. The move names the record by the key that Repository
    // makes from its id.
    wait(state.repository().saveInspection(inspection));
    wait(state.repository().storage().moveToDeleted({Repository::inspectionKey(inspection.id)},
                                                    QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC)));
}

// A few inspections of the built form: two in progress, one completed.
void prepareInspections(AppState &state)
{
    // Looks for the template with the most topics, since the sample inspections need many topics
    // to answer. The comparison is strict, so of two templates with equally many topics the
    // earlier one is kept.
    std::shared_ptr<Template> form = state.templates().first();
    for (const auto &tmpl : state.templates()) {
        if (tmpl->topicCount() > form->topicCount())
            form = tmpl;
    }
    // One row of sample data: the number of topics to answer, counted from the start of the
    // template, and the number of findings to raise.
    struct Made
    {
        QString vessel;
        // Two ISO dates with a bar between them, the form DateRangeField is given too.
        // "2026-12-10|" has a first day and no last day yet.
        QString date;
        int answered;
        int findings;
        bool completed;
    };
    // The rows are made and saved one after another, so their order here decides which is the
    // newest. Moving CAPE ARGUS up would change the draft that firstInspection() finds and with it
    // the content of many shots.
    const QList<Made> made {
        {QStringLiteral("NORDIC STAR"), QStringLiteral("2026-11-30|2026-12-02"), 184, 3, true},
        {QStringLiteral("SEA WIND"), QStringLiteral("2026-12-10|"), 12, 0, false},
        // The newest, which most pages show: a draft, so that they show it open to changes.
        {QStringLiteral("CAPE ARGUS"), QStringLiteral("2026-10-05|2026-10-06"), 452, 7, false}};
    for (const Made &m : made) {
        // Only the vessel and date fields get a value; other header fields stay unset. As the loop
        // goes by label, a template may hold these fields in any order, or lack one of them.
        OrderedMap<QString, QString> header;
        for (const TopicDef &field : form->initialFields) {
            if (field.label.compare(QStringLiteral("Vessel"), Qt::CaseInsensitive) == 0)
                header.insert(field.id, m.vessel);
            else if (field.label.compare(QStringLiteral("Date"), Qt::CaseInsensitive) == 0)
                header.insert(field.id, m.date);
        }
        std::shared_ptr<Inspection> inspection = wait(state.startInspection(form, header));
        // Counts topics across the sections, not within each. With 12 to answer, the counts 0 to
        // 11 pass the test and the thirteenth topic stays open, whatever section it is in. A
        // number above the template's topic count simply answers them all.
        int count = 0;
        for (const SectionDef &section : inspection->tmpl.sections) {
            for (const TopicDef &topic : section.topics) {
                // The first option is taken as the answer; value() falls back to "Yes" for a topic
                // that has no options, where at(0) would not be allowed.
                if (count++ < m.answered)
                    inspection->answerFor(topic.id).value = topic.options.value(0, QStringLiteral("Yes"));
            }
        }
        // Findings the register can sort and filter: categories, due dates (some past), closed ones.
        const QStringList categories {QStringLiteral("Hull and structure"), QStringLiteral("Safety"),
                                      QStringLiteral("Machinery"), QStringLiteral("Hull and structure")};
        // Findings are tied to topics of the first section, so the template needs at least one.
        // The reference stays good through the loop because only the findings list grows there,
        // not the sections.
        const QList<TopicDef> &topics = inspection->tmpl.sections.first().topics;
        // For CAPE ARGUS, i runs from 0 to 6: findings 1, 3, 5 and 7 get the due dates 2026-12-01,
        // 2026-12-19, 2027-01-06 and 2027-01-24, and findings 3 and 6 are closed. Finding 3 is
        // thus both dated and closed, finding 6 closed without a date.
        for (int i = 0; i < m.findings; ++i) {
            Finding finding;
            finding.id = newId();
            finding.title = QStringLiteral("Finding %1").arg(i + 1);
            // The index wraps round at the end of the list, so the fifth finding has the first
            // category again. "Hull and structure" stands in the list twice, which gives the
            // register a category with several rows.
            finding.category = categories.at(i % categories.size());
            // With more findings than topics in the first section, the remaining ones are left
            // without a topic instead of reading past the end of the list.
            if (i < topics.size()) {
                finding.topicId = topics.at(i).id;
                finding.topicCode = topics.at(i).code;
            }
            if (i % 2 == 0)
                finding.dueDate = DateTime::local(QDate(2026, 12, 1).addDays(i * 9));
            finding.closed = i % 3 == 2;
            inspection->findings.append(finding);
        }
        // Inspections with findings also get one job, so NORDIC STAR and CAPE ARGUS have one each
        // and SEA WIND has none.
        if (m.findings > 0) {
            Job job;
            job.id = newId();
            job.title = QStringLiteral("Renew the gangway net");
            job.jobType = QStringLiteral("Repair");
            job.dueDate = DateTime::local(QDate(2026, 12, 20));
            inspection->jobs.append(job);
        }
        // Jobs on, so that the inspection pages show their jobs parts.
        inspection->tmpl.settings.jobsEnabled = true;
        // Set after the answers, findings and jobs are in place, directly on the record and not
        // through a controller. The time of completion is filled in only for a completed
        // inspection; a draft keeps it unset.
        inspection->completed = m.completed;
        if (m.completed)
            inspection->completedAt = DateTime::local(QDate(2026, 12, 2), 16, 30);
        // The changes above were made on the object itself, so they are written out here. The
        // state is told only once the write has ended, and the next inspection is not started
        // before that.
        wait(state.repository().saveInspection(*inspection));
        state.inspectionChanged();
    }
}

// A pad that is never shown: the sign-off rows are pictured as they stand before signing.
class UnusedSignaturePad : public SignatureAsker
{
public:
    // Gives an already finished future with a null image, so a caller that did ask would neither
    // wait nor receive a signature.
    QFuture<QImage> askSignature(const QString &, const QString &) override
    {
        return QtFuture::makeReadyFuture(QImage());
    }
};

// The completed inspection signed off: two roles, the first signed, the master's name in its
// header field.
std::shared_ptr<Inspection> signedInspection(AppState &state, const QString &signaturePhotoId)
{
    // Works on the opened inspection in memory and does not save it here. The photo id passed in
    // serves as the signature's picture, so it must name a photo that is in the store.
    std::shared_ptr<Inspection> inspection = completedInspection(state);
    inspection->tmpl.settings.signOffRoles
        = {QStringLiteral("Attending superintendent"), QStringLiteral("Master")};
    // The list holds one signature against two roles, so the first row is pictured signed and the
    // second still open. The role text must equal the entry in signOffRoles above for the two to
    // belong together.
    inspection->signatures = {{QStringLiteral("Attending superintendent"), QStringLiteral("J. Hansen"),
                               signaturePhotoId, DateTime::local(QDate(2026, 12, 2), 16, 45)}};
    // The label is compared exactly here, case included, unlike the vessel and date fields
    // elsewhere. A template without a "Master" field keeps its header as it is.
    for (const TopicDef &field : inspection->tmpl.initialFields) {
        if (field.label == QStringLiteral("Master"))
            inspection->initialData.insert(field.id, QStringLiteral("P. Lindqvist"));
    }
    return inspection;
}

// Finds a button by its text or its tool tip, so that icon buttons without text can be named too.
// isVisibleTo(root) asks whether the button would show if root did, which passes over buttons on
// hidden tabs and does not need root itself to be on the screen. The first match wins; with none
// the result is null and callers must check it.
QAbstractButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if ((button->text() == text || button->toolTip() == text) && button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

// Every shared form control, as the topic card and the editors show them.
class ControlsPage : public Page
{
public:
    // Widgets are made without a parent and get one when they are added to a layout that is
    // installed on a widget, so none of them needs deleting here. The values are fixed and the
    // callbacks do nothing: the page is for looking at.
    ControlsPage(HullmarkApp &app, const QStringList &photoIds)
        : Page(app)
    {
        appBar()->setTitle(QStringLiteral("Controls"));
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(16, 12, 16, 24);
        auto *card = new Card;
        QVBoxLayout *c = card->content();
        // A generic lambda, because the controls report values of different types; the one object
        // fits each of their callbacks.
        const auto ignore = [](const auto &) {};
        // The value "Bulk carrier" is not among the two entries given, so the picture shows how
        // the dropdown treats a value that its list lacks.
        c->addWidget(
            new LabeledField(QStringLiteral("Vessel type"),
                             new LookupDropdown(QStringLiteral("Bulk carrier"),
                                                {QStringLiteral("Tanker"), QStringLiteral("Container")},
                                                ignore, QStringLiteral("Select")),
                             true));
        // The opposite case to the field above: no value at all, so that the prompt text can be
        // seen.
        c->addWidget(new LabeledField(QStringLiteral("Flag"),
                                      new LookupDropdown(QString(), {QStringLiteral("Malta")}, ignore,
                                                         QStringLiteral("Select a flag"))));
        // Two date controls side by side in their forms: a range with its last day still open,
        // then a single day. The date and time field after them has no value and shows its prompt.
        c->addWidget(new LabeledField(QStringLiteral("Date"),
                                      new DateRangeField(QStringLiteral("2026-12-01|"), ignore)));
        c->addWidget(new LabeledField(QStringLiteral("Arrival"), new DateField(QDate(2026, 12, 15), ignore)));
        c->addWidget(
            new LabeledField(QStringLiteral("Last drill"),
                             new DateTimeField(std::nullopt, ignore, QStringLiteral("Pick date and time"))));
        c->addWidget(new LabeledField(
            QStringLiteral("Lifeboats in good order?"),
            new ChoiceButtons({QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")},
                              QStringLiteral("No"), ignore),
            true));
        c->addWidget(new ValidationNotice({QStringLiteral("Remarks are required for this answer."),
                                           QStringLiteral("Add at least one photo.")}));
        // The photo ids include one with no photo behind it, so the strip is pictured with a
        // missing photo as well. Both callbacks return finished futures, which leaves the strip
        // nothing to wait for.
        c->addWidget(new PhotoStrip(
            app.repository(), photoIds, [] { return QtFuture::makeReadyFuture(); },
            [](const QString &) { return QtFuture::makeReadyFuture(); }));
        layout->addWidget(card);
        layout->addWidget(new StatusLegend);
        layout->addStretch(1);
        // With a resizable widget the column follows the width of the area, so the same page suits
        // the wide and the narrow window and scrolls when it is too tall. The area itself takes no
        // keyboard focus.
        auto *area = new QScrollArea;
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        area->setWidget(new ContentWidth(column));
        setBody(area);
    }
};

// Two small photos in the store, and the id of one that is missing.
QStringList preparePhotos(Repository &repository)
{
    // The order of the ids matters to the shots: first() and mid(0, 2) must give photos that
    // exist, so the missing one goes last.
    QStringList ids;
    // Two plain colours tell the photos apart at thumbnail size, and the white circle of radius
    // 120 in the middle of the 640 x 480 picture shows whether it is cropped or stretched.
    for (const QColor &colour : {QColor(0x2E, 0x5F, 0xA3), QColor(0x1E, 0x9E, 0x62)}) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPoint(320, 240), 120, 120);
        // Painting is ended before the image is encoded. The buffer then writes the JPEG straight
        // into the byte array, which is what the repository stores.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        ids.append(wait(repository.savePhoto(bytes)));
    }
    ids.append(QStringLiteral("missing-photo"));
    return ids;
}

// A drag of the left button through the points, as a hand draws.
void drawThrough(QWidget *widget, const QList<QPointF> &points)
{
    // Sends one mouse event directly to the widget. By Qt's convention buttons() tells what is
    // held down after the event, so it is empty on release and the left button otherwise.
    // sendEvent() delivers before it returns, so the event can live on the stack.
    const auto send = [widget](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    // The list needs at least one point, as first() and last() are read from it. Two points A and
    // B give a press at A, a move to B and a release at B, which is enough for a shape dragged
    // from corner to corner.
    send(QEvent::MouseButtonPress, points.first());
    for (const QPointF &point : points.mid(1))
        send(QEvent::MouseMove, point);
    send(QEvent::MouseButtonRelease, points.last());
}

// A signature's loops and a closing flourish, fitted to the box.
void signIn(SignaturePad *pad)
{
    // The strokes are laid out from the pad's size at this moment, so the pad must have been shown
    // and laid out before the call; with no size yet the points would fall together at its edge.
    const qreal w = pad->width();
    const qreal h = pad->height();
    QList<QPointF> name;
    // 121 points with t going from 0 to 1. The pen moves from 12 to 74 percent of the width while
    // two sines bend it, about six turns sideways by 14 pixels and about three up and down. The
    // height of the loops starts at 20 percent of the pad's and shrinks to half of that, as 1 - t
    // * 0.5 ends at 0.5.
    for (int i = 0; i <= 120; ++i) {
        const qreal t = i / 120.0;
        name.append(QPointF(w * (0.12 + 0.62 * t) + 14 * std::sin(t * 38),
                            h * 0.52 - h * 0.2 * std::sin(t * 19) * (1 - t * 0.5)));
    }
    drawThrough(pad, name);
    // A second drag of its own, so the pen is lifted between the name and this line. It climbs
    // gently from 70 to 60 percent of the height.
    drawThrough(pad, {QPointF(w * 0.1, h * 0.7), QPointF(w * 0.45, h * 0.66), QPointF(w * 0.82, h * 0.6)});
}

// A photo like one taken on board: a pipe run across a bulkhead, one flange rusted.
QImage pipePhoto()
{
    // The image starts with undefined pixels, so the gradient over the whole rectangle has to come
    // first; the pipes, flanges and rust are then painted over it in that order.
    QImage photo(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient wall(0, 0, 0, 1080);
    wall.setColorAt(0, QColor(0x8C, 0x96, 0x9E));
    wall.setColorAt(1, QColor(0x5A, 0x62, 0x6A));
    painter.fillRect(photo.rect(), wall);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pipes lie at y = 260, 520 and 780, each 100 pixels high. The flanges stand at x = 300,
    // 860 and 1420 and are 140 high, so they reach 20 pixels beyond the pipe above and below.
    for (int row = 0; row < 3; ++row) {
        const int y = 260 + row * 260;
        QLinearGradient pipe(0, y - 50, 0, y + 50);
        pipe.setColorAt(0, QColor(0xD8, 0xD8, 0xC8));
        pipe.setColorAt(0.5, QColor(0xF4, 0xF4, 0xE8));
        pipe.setColorAt(1, QColor(0x9A, 0x9A, 0x8C));
        painter.fillRect(QRect(0, y - 50, 1920, 100), pipe);
        for (int x = 300; x < 1920; x += 560)
            painter.fillRect(QRect(x, y - 70, 40, 140), QColor(0xB8, 0xB8, 0xA8));
    }
    // The rust is centred on (880, 520), the middle of the second flange on the second pipe. Its
    // alpha of 200 lets the metal show through a little. markUpFlange() draws around this very
    // place, so the two functions must be changed together.
    painter.setBrush(QColor(0x8A, 0x4A, 0x22, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(880, 520), 70, 60);
    return photo;
}

// The markup editor with the marks a superintendent draws around a rusted flange.
void markUpFlange(PhotoMarkupDialog *dialog)
{
    // Positions are written in pixels of the picture from pipePhoto(). Thickness, colour and tool
    // are set before the stroke they are meant for and stay in force until set again, so the order
    // of the calls is part of the drawing.
    MarkupCanvas *canvas = dialog->canvas();
    // Converts a point of the photo to the canvas through a rectangle without size, whose top left
    // corner is the point itself. The marks thus land on the same spot of the photo however large
    // the canvas is.
    const auto at = [canvas](qreal x, qreal y) { return canvas->toWidget(QRectF(x, y, 0, 0)).topLeft(); };
    canvas->setThick(true);
    canvas->setTool(PhotoMark::Kind::ellipse);
    // The rust reaches from 810 to 950 across and from 460 to 580 down, so this ellipse leaves 50
    // pixels free at the sides and 40 above and below.
    drawThrough(canvas, {at(760, 420), at(1000, 620)});
    canvas->setTool(PhotoMark::Kind::arrow);
    // Dragged from the free wall at the lower right towards the flange, ending just outside the
    // corner of the ellipse's box at (1000, 620).
    drawThrough(canvas, {at(1400, 900), at(1040, 640)});
    canvas->setThick(false);
    canvas->setColour(QColor(0xFF, 0xD6, 0x00));
    canvas->setTool(PhotoMark::Kind::rectangle);
    // Frames a stretch of the top pipe, which lies between y = 210 and 310, with 20 pixels to
    // spare on both sides.
    drawThrough(canvas, {at(1180, 190), at(1420, 330)});
    canvas->setTool(PhotoMark::Kind::pen);
    QList<QPointF> underline;
    // 41 points from x = 220 to 700 in a shallow wave of 8 pixels around y = 960, below the lowest
    // pipe. The small steps make it look drawn by hand and not like a straight line.
    for (int i = 0; i <= 40; ++i)
        underline.append(at(220 + i * 12, 960 + 8 * std::sin(i / 3.0)));
    drawThrough(canvas, underline);
    canvas->setColour(Qt::white);
    canvas->setThick(true);
    // Unlike the strokes, the label is placed with the plain photo position and not through at(),
    // as it is handed to the canvas directly and not sent as a mouse event. It stands near the
    // tail of the arrow.
    canvas->addLabel(QPointF(1300, 930), QStringLiteral("Flange corroded"));
}

// The section page of the second section, the keyboard on its first card or on the first
// chip of its first choice row.
void focusOnSectionPage(HullmarkApp &app, AppState &state, bool chip)
{
    // The section page works on the controller that belongs to the shell, so the shell is pushed
    // first and stays beneath it in the navigator. The template needs a second section.
    auto *shell = new InspectionShell(app, firstInspection(state));
    app.navigator().push(shell);
    InspectionController &controller = shell->controller();
    auto *page = new SectionTopicsScreen(app, &controller, controller.inspection().tmpl.sections.at(1).id);
    app.navigator().push(page);
    // Qt gives the keyboard focus only to a widget in the active window, so the window is
    // activated and given time to take that in before the focus is set.
    app.activateWindow();
    spinFor(100);
    for (TopicCard *card : page->cards()) {
        // The cast gives null for a card whose answer is not a choice row. When a chip is wanted
        // such cards are passed over, as are rows without chips; when a card is wanted the first
        // one is taken whatever its answer control is.
        auto *row = qobject_cast<ChoiceButtons *>(card->answerControl());
        if (!chip || (row != nullptr && !row->chips().isEmpty())) {
            QWidget *target = chip ? static_cast<QWidget *>(row->chips().first()) : card;
            // The reason marks the focus as arriving by the Tab key, which lets controls tell it
            // from a mouse click and draw the ring accordingly.
            target->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

// Makes the wait above available outside the anonymous namespace, where the program that writes
// the files uses it between setting up a window and picturing it.
void spin(int ms)
{
    spinFor(ms);
}

// The window, with the dialog shown over it (if any) on a dimmed backdrop.
QImage ShotSet::render(QWidget *window)
{
    // A dialog is not part of the window's own picture, so it is grabbed separately and painted
    // in. The half-transparent black goes on between the two, so that it dims the page but not the
    // dialog.
    QImage image = window->grab().toImage();
    if (ModalDialog *dialog = ModalDialog::current()) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
        const QPixmap shot = dialog->grab();
        painter.drawPixmap((image.width() - shot.width()) / 2, (image.height() - shot.height()) / 2, shot);
    }
    return image;
}

// Removes the PIN that the "admin_pin_set" shot leaves in the state. The caller does this before
// each pass through the shots; otherwise the admin shots before that one would differ from one
// window size to the next.
void ShotSet::resetPin()
{
    wait(m_state.admin().setPin(std::nullopt));
}

// The records are made before the list, in an order that matters little to the list itself, as its
// functions look things up only when called. Many of them capture this, so the set must stay in
// place and alive for as long as its shots are used.
ShotSet::ShotSet(AppState &state)
    : m_state(state)
{
    prepareInspections(state);
    prepareDeletedItem(state);
    m_photoIds = preparePhotos(state.repository());
    // The shots are run in this order, and some depend on it: "home_pin_dialog" needs the PIN set
    // by "admin_pin_set". A new shot that changes shared records belongs after those that should
    // not show the change.
    m_shots = {
        {QStringLiteral("home_inspections"), [](HullmarkApp &) {}},
        {QStringLiteral("home_templates"),
         [](HullmarkApp &app) { qobject_cast<HomeScreen *>(app.navigator().top())->setCurrentTab(1); }},
        {QStringLiteral("register"),
         [](HullmarkApp &app) {
             qobject_cast<HomeScreen *>(app.navigator().top())->setCurrentTab(HomeScreen::findingsTab);
         }},
        {QStringLiteral("register_filtered"),
         [](HullmarkApp &app) {
             // The tab is opened first and events run briefly before the filter is set, so that
             // the filter meets a tab that is already shown. CAPE ARGUS has seven findings of
             // which two are closed, so five of them are open.
             auto *home = qobject_cast<HomeScreen *>(app.navigator().top());
             home->setCurrentTab(HomeScreen::findingsTab);
             spin(50);
             RegisterFilter filter;
             filter.vessel = QStringLiteral("CAPE ARGUS");
             filter.show = RegisterShow::open;
             home->findings()->setFilter(filter);
         }},
        {QStringLiteral("register_jobs"),
         [](HullmarkApp &app) {
             auto *home = qobject_cast<HomeScreen *>(app.navigator().top());
             home->setCurrentTab(HomeScreen::findingsTab);
             spin(50);
             RegisterFilter filter;
             // The vessel is left unset here, so the jobs of NORDIC STAR and CAPE ARGUS are both
             // candidates for the list.
             filter.kind = RegisterItem::Kind::job;
             home->findings()->setFilter(filter);
         }},
        {QStringLiteral("home_delete_dialog"),
         [](HullmarkApp &app) {
             // The menu of the first inspection's card.
             InspectionsTab *inspections = qobject_cast<HomeScreen *>(app.navigator().top())->inspections();
             inspections->showRowMenu(inspections->model()->index(1));
             spinFor(100);
             // The open menu is found through the application, and its entry by its text. Without
             // a menu or a "Delete" entry the shot just shows the page beneath.
             if (QWidget *menu = QApplication::activePopupWidget()) {
                 for (QAction *action : menu->actions()) {
                     if (action->text() == QStringLiteral("Delete"))
                         action->trigger();
                 }
                 // Triggering an action from code does not close its menu as a click would, so the
                 // menu is closed here and does not stay open over the dialog.
                 menu->close();
             }
         }},
        // An inspection file whose inspection is here already.
        {QStringLiteral("home_inspection_file_question"),
         [this](HullmarkApp &app) {
             (void)askReplaceOrKeepBoth(app.navigator().top(), *firstInspection(m_state));
         }},
        {QStringLiteral("admin"), [](HullmarkApp &app) { app.navigator().push(new AdminScreen(app)); }},
        {QStringLiteral("admin_pin_set"),
         [this](HullmarkApp &app) {
             // Awaited, so that the page is built with the PIN already in place. It is not taken
             // back at the end of this shot.
             wait(m_state.admin().setPin(QStringLiteral("2468")));
             app.navigator().push(new AdminScreen(app));
         }},
        // The foot of the admin area: the data location, backup and restore.
        {QStringLiteral("admin_backup"),
         [](HullmarkApp &app) {
             auto *page = new AdminScreen(app);
             app.navigator().push(page);
             // The scroll range is known only after the page has been laid out. Read too early,
             // the maximum could still be 0 and the shot would show the top of the page.
             spinFor(200);
             if (auto *area = page->findChild<QScrollArea *>())
                 area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
         }},
        {QStringLiteral("admin_backup_progress"),
         [](HullmarkApp &app) {
             auto *page = new AdminScreen(app);
             app.navigator().push(page);
             ProgressDialog progress = showProgress(page, QStringLiteral("Back up everything"),
                                                    QStringLiteral("Backing up..."), true);
             // Fixed figures a little over halfway, so the bar is the same on each run; no backup
             // is going on behind it.
             progress.setProgress(1240, 2212, QStringLiteral("Backing up... 1240 of 2212 files"));
         }},
        {QStringLiteral("restore_summary"),
         [](HullmarkApp &app) {
             auto *page = new AdminScreen(app);
             app.navigator().push(page);
             // The summary is filled in by hand, so no backup file has to be made or read. Its
             // time is given in UTC, and one entry is listed as kept aside so that this part of
             // the dialog can be seen.
             BackupSummary summary;
             summary.createdAt = QDateTime(QDate(2026, 12, 18), QTime(9, 30), QTimeZone::utc());
             summary.programVersion = QStringLiteral("0.1");
             summary.inspections = 14;
             summary.templates = 2;
             summary.hasFleet = true;
             summary.vessels = 23;
             summary.photos = 412;
             summary.keptAside = {QStringLiteral("photos/photo__3f9c2a.jpg")};
             (void)askRestoreMode(page, summary);
         }},
        {QStringLiteral("restore_replace_question"),
         [](HullmarkApp &app) {
             // The question is asked but its future is dropped on purpose: no one answers it, so
             // waiting would never end. The folder name in the text comes from the same function a
             // restore would use, given a fixed time.
             auto *page = new AdminScreen(app);
             app.navigator().push(page);
             (void)askConfirmation(page,
                                   {QStringLiteral("Replace everything?"),
                                    replaceQuestionText(BackupRestore::keptFolderName(
                                        QDateTime(QDate(2026, 12, 18), QTime(9, 30, 12)))),
                                    QStringLiteral("Cancel"), QStringLiteral("Replace everything"), true});
         }},
        {QStringLiteral("home_pin_dialog"),
         [](HullmarkApp &app) {
             // The button is pressed as a user would press it. With a PIN set this leads to the
             // PIN dialog, so the shot has to come after the one that sets it.
             if (QAbstractButton *admin = buttonNamed(app.navigator().top(), QStringLiteral("Admin area")))
                 admin->click();
         }},
        {QStringLiteral("deleted_items"),
         [](HullmarkApp &app) {
             auto *page = new DeletedItemsScreen(app);
             app.navigator().push(page);
             // The list is read asynchronously. Waiting for it ensures that the picture shows the
             // row made by prepareDeletedItem() and not a page still loading.
             wait(page->listed());
         }},
        {QStringLiteral("fleet"), [](HullmarkApp &app) { app.navigator().push(new FleetEditorScreen(app)); }},
        {QStringLiteral("vessel_edit"),
         [this](HullmarkApp &app) {
             // value(0) gives an empty vessel when the fleet has none, where first() would not be
             // allowed, so the editor opens in either case.
             app.navigator().push(new VesselEditScreen(app, m_state.fleet().value(0)));
         }},
        {QStringLiteral("template_settings"),
         [this](HullmarkApp &app) {
             app.navigator().push(new TemplateSettingsScreen(app, m_state.templates().first()));
         }},
        {QStringLiteral("template_settings_logo"),
         [this](HullmarkApp &app) {
             // A copy with a logo and paging, so that the store's templates stay as they are.
             auto tmpl = std::make_shared<Template>(*m_state.templates().first());
             // The first photo id belongs to a stored photo, so the logo can be loaded and shown.
             tmpl->logoPhotoId = m_photoIds.first();
             tmpl->settings.topicsPerPage = 5;
             tmpl->settings.includeUnansweredInExport = false;
             tmpl->settings.jobsEnabled = true;
             app.navigator().push(new TemplateSettingsScreen(app, tmpl));
         }},
        {QStringLiteral("template_settings_paging"),
         [this](HullmarkApp &app) {
             auto tmpl = std::make_shared<Template>(*m_state.templates().first());
             tmpl->settings.exportIntro = QStringLiteral("A short introduction.\nIn two lines.");
             tmpl->settings.topicsPerPage = 5;
             tmpl->settings.signOffRoles
                 = {QStringLiteral("Attending superintendent"), QStringLiteral("Master")};
             auto *page = new TemplateSettingsScreen(app, tmpl);
             app.navigator().push(page);
             spinFor(200);
             // The foot of the page: the introduction, the sign-off roles and the paging slider.
             if (auto *area = page->findChild<QScrollArea *>())
                 area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
         }},
        {QStringLiteral("structure_editor"),
         [this](HullmarkApp &app) {
             // A copy, so that the store's templates stay as they are.
             auto tmpl = std::make_shared<Template>(*m_state.templates().first());
             auto *page = new StructureEditorScreen(app, tmpl);
             app.navigator().push(page);
             // A section is chosen after the page is in the navigator; a template without sections
             // leaves the editor with nothing chosen.
             if (!tmpl->sections.isEmpty())
                 page->chooseSection(tmpl->sections.first().id);
         }},
        {QStringLiteral("topic_editor"),
         [this](HullmarkApp &app) {
             auto tmpl = std::make_shared<Template>(*m_state.templates().first());
             // Without a topic to edit, nothing is pushed and the picture shows the home page.
             if (tmpl->sections.isEmpty() || tmpl->sections.first().topics.isEmpty())
                 return;
             // A reference into the copied template. The lists detach from the stored template's
             // on this first changing access, so the edits below stay in the copy. They are made
             // before the page is built, which is given only the ids and the shared template.
             TopicDef &topic = tmpl->sections.first().topics.first();
             topic.type = FieldType::choice;
             topic.options = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")};
             // Two rules of different kinds: one tied to the answer "No" and one with no answer
             // named.
             topic.rules = {ValidationRule {QStringLiteral("No"), true, true, false},
                            ValidationRule {std::nullopt, false, false, true}};
             app.navigator().push(new TopicEditorScreen(app, tmpl, tmpl->sections.first().id, topic.id));
         }},
        {QStringLiteral("lookups_categories"),
         [this](HullmarkApp &app) {
             auto tmpl = std::make_shared<Template>(*m_state.templates().first());
             tmpl->lookups.categories
                 = {QStringLiteral("Hull"), QStringLiteral("Machinery"), QStringLiteral("Safety")};
             // The key must be spelled exactly like the category above, as the name is what links
             // subcategories to it.
             tmpl->lookups.subcategories.insert(QStringLiteral("Hull"),
                                                {QStringLiteral("Plating"), QStringLiteral("Coating")});
             app.navigator().push(new LookupsEditorScreen(app, tmpl));
         }},
        {QStringLiteral("lookups_finding_types"),
         [this](HullmarkApp &app) {
             auto tmpl = std::make_shared<Template>(*m_state.templates().first());
             tmpl->lookups.findingTypes = {QStringLiteral("Observation"), QStringLiteral("Non-conformity"),
                                           QStringLiteral("Recommendation")};
             auto *page = new LookupsEditorScreen(app, tmpl);
             app.navigator().push(page);
             page->tabs()->setCurrentIndex(LookupsEditorScreen::findingTypesTab);
         }},
        {QStringLiteral("start_inspection"),
         [this](HullmarkApp &app) {
             // The same choice as in prepareInspections(), so this page shows the header fields of
             // the template that the sample inspections were made from.
             std::shared_ptr<Template> form = m_state.templates().first();
             for (const auto &tmpl : m_state.templates()) {
                 if (tmpl->topicCount() > form->topicCount())
                     form = tmpl;
             }
             app.navigator().push(new StartInspectionScreen(app, form));
         }},
        // Started without a vessel: the fields named are marked, the first one in view.
        {QStringLiteral("start_inspection_refused"),
         [this](HullmarkApp &app) {
             auto *page = new StartInspectionScreen(app, m_state.templates().first());
             app.navigator().push(page);
             spinFor(50);
             // Nothing has been filled in, so the press is refused. The short wait before it lets
             // the page be laid out, which scrolling to the first marked field depends on.
             page->startButton()->click();
         }},
        {QStringLiteral("start_inspection_empty"),
         [](HullmarkApp &app) { app.navigator().push(new StartInspectionScreen(app, nullptr)); }},
        {QStringLiteral("sections"),
         [this](HullmarkApp &app) {
             app.navigator().push(new InspectionShell(app, firstInspection(m_state)));
         }},
        {QStringLiteral("section_topics"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             // A copy, not a reference: the calls below change the inspection through the
             // controller while the section is still being read. The template needs a second
             // section with at least two topics.
             const SectionDef section = controller.inspection().tmpl.sections.at(1);
             // One topic skipped with remarks kept, one answered with a remark.
             controller.setRemarks(section.topics.at(1), QStringLiteral("Not accessible: hold loaded."));
             // The remark is set before the topic is skipped, so the card shows that skipping
             // leaves the remark in place.
             controller.skipTopic(section.topics.at(1));
             controller.setRemarks(section.topics.at(0), QStringLiteral("Checked with the chief engineer."));
             app.navigator().push(new SectionTopicsScreen(app, &controller, section.id));
         }},
        // The focus ring, on a card and on a chip of a choice row.
        {QStringLiteral("focus_card"), [this](HullmarkApp &app) { focusOnSectionPage(app, m_state, false); }},
        {QStringLiteral("focus_chip"), [this](HullmarkApp &app) { focusOnSectionPage(app, m_state, true); }},
        {QStringLiteral("section_topics_compact"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             auto *page
                 = new SectionTopicsScreen(app, &controller, controller.inspection().tmpl.sections.at(1).id);
             app.navigator().push(page);
             // The compact view is switched on through the first action of the app bar. An action
             // added in front of it would be pressed instead.
             page->appBar()->actions().first()->click();
         }},
        {QStringLiteral("topic"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             // The third topic of the third section, so the template must have at least that many
             // of both.
             const SectionDef section = controller.inspection().tmpl.sections.at(2);
             app.navigator().push(new TopicScreen(app, &controller, section.id, section.topics.at(2).id));
         }},
        {QStringLiteral("findings_empty"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             shell->selectIndex(1);
         }},
        {QStringLiteral("findings"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             // The shots run once for each window size over the same state. This test keeps a
             // later pass from adding the same findings again.
             if (controller.inspection().findings.isEmpty()) {
                 const SectionDef section = controller.inspection().tmpl.sections.at(1);
                 Finding raised = controller.newFindingFor(section.topics.at(0));
                 // The ampersand and the angle brackets would show up wrongly if the text were
                 // read as markup or as a shortcut marker, so a glance at the picture tells
                 // whether they come out as written.
                 raised.category = QStringLiteral("Hull & <Structure>");
                 raised.subcategory = QStringLiteral("Corrosion");
                 // Counted from today, so this finding is overdue by one day whenever the program
                 // is run.
                 raised.dueDate = DateTime::local(QDate::currentDate().addDays(-1));
                 raised.photoIds = m_photoIds.mid(0, 2);
                 controller.updateFinding(raised);
                 Finding closed = controller.newStandaloneFinding();
                 closed.title = QStringLiteral("Gangway net missing");
                 closed.dueDate = DateTime::local(QDate::currentDate().addDays(-7));
                 closed.closed = true;
                 controller.updateFinding(closed);
                 controller.updateFinding(controller.newStandaloneFinding());
             }
             shell->selectIndex(1);
         }},
        {QStringLiteral("finding_edit"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             // first() needs a finding to be there; without one the shot ends on the inspection's
             // own page. The last argument is false for a record that exists and true for a new
             // one, as in the next shot.
             if (!controller.inspection().findings.isEmpty())
                 app.navigator().push(new FindingEditScreen(app, &controller,
                                                            controller.inspection().findings.first(), false));
         }},
        {QStringLiteral("finding_new_errors"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             auto *editor = new FindingEditScreen(app, &controller, controller.newStandaloneFinding(), true);
             app.navigator().push(editor);
             spinFor(100);
             // The new finding is saved as it was made, without any entry, to bring out the
             // messages for required fields.
             editor->saveButton()->click();
         }},
        {QStringLiteral("jobs_empty"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             // The tab's place is looked up and not written as a number. The jobs tab is there
             // because prepareInspections() turned jobs on for the inspection.
             shell->selectIndex(int(shell->tabs().indexOf(InspectionShell::Tab::jobs)));
         }},
        {QStringLiteral("jobs"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             if (controller.inspection().jobs.isEmpty()) {
                 const SectionDef section = controller.inspection().tmpl.sections.at(1);
                 Job due = controller.newJobFor(section.topics.at(0));
                 // Appended, not assigned, so whatever title the controller has put there for the
                 // topic stays in front.
                 due.title += QStringLiteral("Chip & paint <hatch> coaming");
                 due.jobType = QStringLiteral("Repair");
                 due.dueDate = DateTime::local(QDate::currentDate().addDays(-1));
                 controller.updateJob(due);
                 Job done = controller.newJobFor(section.topics.at(1));
                 done.title += QStringLiteral("Renew gasket");
                 done.dueDate = DateTime::local(QDate::currentDate().addDays(-7));
                 done.completed = true;
                 controller.updateJob(done);
                 Job bare = controller.newJobFor(section.topics.at(1));
                 // Stripped of its title, topic code and department to show how a row looks when
                 // there is almost nothing to print in it.
                 bare.title.clear();
                 bare.topicCode.clear();
                 bare.department.clear();
                 controller.updateJob(bare);
             }
             shell->selectIndex(int(shell->tabs().indexOf(InspectionShell::Tab::jobs)));
         }},
        {QStringLiteral("job_edit"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             if (!controller.inspection().jobs.isEmpty())
                 app.navigator().push(
                     new JobEditScreen(app, &controller, controller.inspection().jobs.first(), false));
         }},
        {QStringLiteral("job_new_errors"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             const SectionDef section = controller.inspection().tmpl.sections.at(1);
             Job job = controller.newJobFor(section.topics.at(0));
             // newJobFor() fills in some fields from the topic, so the title and department are
             // emptied again; otherwise the save below would have less to complain about.
             job.title.clear();
             job.department.clear();
             auto *editor = new JobEditScreen(app, &controller, job, true);
             app.navigator().push(editor);
             spinFor(100);
             editor->saveButton()->click();
         }},
        {QStringLiteral("topic_with_finding"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             const SectionDef section = controller.inspection().tmpl.sections.at(1);
             app.navigator().push(new TopicScreen(app, &controller, section.id, section.topics.at(0).id));
         }},
        {QStringLiteral("search"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             auto *page = new TopicSearchScreen(app, &shell->controller());
             app.navigator().push(page);
             // Typed in after the page is shown, so the field's change signal runs the search as
             // it does for a user.
             page->searchField()->setText(QStringLiteral("hatch"));
         }},
        {QStringLiteral("search_no_match"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             auto *page = new TopicSearchScreen(app, &shell->controller());
             app.navigator().push(page);
             page->searchField()->setText(QStringLiteral(" zzq "));
         }},
        {QStringLiteral("unanswered"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             app.navigator().push(new UnansweredScreen(app, &shell->controller()));
         }},
        {QStringLiteral("edit_details"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             app.navigator().push(new EditDetailsScreen(app, &shell->controller()));
         }},
        {QStringLiteral("export"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             // The export page is the last tab. Counting from the end finds it whether or not the
             // jobs tab stands before it.
             shell->selectIndex(int(shell->tabs().size()) - 1);
         }},
        // The sign-off rows at the foot of the export page of the signed, completed inspection.
        {QStringLiteral("export_sign_off"),
         [this](HullmarkApp &app) {
             // The asker is added only once: a later pass finds it already there, and one set by
             // someone else is kept. The state takes ownership of it.
             if (m_state.signatureAsker() == nullptr)
                 m_state.setSignatureAsker(std::make_unique<UnusedSignaturePad>());
             auto *shell = new InspectionShell(app, signedInspection(m_state, m_photoIds.first()));
             app.navigator().push(shell);
             shell->selectIndex(int(shell->tabs().size()) - 1);
             spinFor(200);
             // The card is looked up by its object name. Of the scroll areas in the shell only one
             // that contains the card is scrolled, with 40 pixels kept free above or below it;
             // without a card the page stays at its top.
             if (QWidget *card = shell->findChild<QWidget *>(QStringLiteral("signOffCard"))) {
                 for (QScrollArea *area : shell->findChildren<QScrollArea *>()) {
                     if (area->isAncestorOf(card))
                         area->ensureWidgetVisible(card, 0, 40);
                 }
             }
         }},
        // A completed inspection: locked under its banner, its answers read-only. Before the
        // shots below, whose inspection is then written last and stays the first one.
        {QStringLiteral("completed"),
         [this](HullmarkApp &app) {
             app.navigator().push(new InspectionShell(app, completedInspection(m_state)));
         }},
        {QStringLiteral("completed_topics"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, completedInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             app.navigator().push(
                 new SectionTopicsScreen(app, &controller, controller.inspection().tmpl.sections.at(1).id));
         }},
        // The snack bar above the foot of the page: after an export, and with an answer to undo.
        {QStringLiteral("export_saved"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             shell->selectIndex(int(shell->tabs().size()) - 1);
             // The message is shown directly and its action does nothing, so no report is written
             // and the path need not exist.
             app.showSnackBar(QStringLiteral("Saved to /home/superintendent/Documents/Hullmark Report.pdf"),
                              QStringLiteral("Open"), [] {});
         }},
        {QStringLiteral("answer_cleared"),
         [this](HullmarkApp &app) {
             auto *shell = new InspectionShell(app, firstInspection(m_state));
             app.navigator().push(shell);
             InspectionController &controller = shell->controller();
             const SectionDef section = controller.inspection().tmpl.sections.at(1);
             app.navigator().push(new SectionTopicsScreen(app, &controller, section.id));
             // Shown as a cleared chip shows it, without changing the answer the later pages show.
             app.showSnackBar(QStringLiteral("Answer cleared"), InspectionShell::undoText, [] {});
         }},
        {QStringLiteral("controls"),
         [this](HullmarkApp &app) { app.navigator().push(new ControlsPage(app, m_photoIds)); }},
        {QStringLiteral("date_picker"),
         [this](HullmarkApp &app) {
             // The picker stays open when the shot returns, as its future is dropped. The limits
             // and the chosen day are fixed, so the calendar shows the same month on each run.
             m_platform.pickDate(&app, QDate(2016, 1, 1), QDate(2036, 1, 1), QDate(2026, 12, 15));
         }},
        {QStringLiteral("time_picker"),
         [this](HullmarkApp &app) { m_platform.pickTime(&app, QTime(14, 30)); }},
        {QStringLiteral("signature_pad"),
         [](HullmarkApp &app) {
             // The window is activated first, then the dialog is opened without waiting for its
             // answer and found again through ModalDialog::current(). The wait of 100 ms gives the
             // pad its final size, from which signIn() works out its strokes.
             app.activateWindow();
             DialogSignatureAsker().askSignature(QStringLiteral("Attending superintendent"),
                                                 QStringLiteral("Capt. R. Moreau"));
             spinFor(100);
             if (ModalDialog *dialog = ModalDialog::current())
                 signIn(dialog->findChild<SignaturePad *>());
         }},
        {QStringLiteral("photo_markup"),
         [](HullmarkApp &app) {
             PhotoMarkupDialog::edit(&app, pipePhoto());
             // The canvas must be laid out before anything is drawn, since markUpFlange() converts
             // photo positions with the canvas's present size. The cast gives null if some other
             // dialog is on top, and then nothing is drawn.
             spinFor(150);
             if (auto *dialog = qobject_cast<PhotoMarkupDialog *>(ModalDialog::current()))
                 markUpFlange(dialog);
         }},
    };
}

} // namespace screenshots
