#include "ui/controls/choice_buttons.h"

#include "ui/controls/flow_layout.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QtMath>

namespace {

constexpr int chipHeight = 46;
constexpr int chipMinWidth = 96;
constexpr int chipPadding = 18;

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

QColor choiceColour(const QString &option)
{
    const QString lower = option.toLower();
    if (lower == QLatin1String("no"))
        return palette::requiredRed;
    if (lower == QLatin1String("yes"))
        return palette::brandNavy;
    return palette::secondaryText;
}

// One option: filled with its colour and a white label when selected, else the input fill
// with the label in label text colour. It keeps the look it was built with; a tap only reports.
class ChoiceChip : public QAbstractButton
{
public:
    ChoiceChip(const QString &label, bool selected, const QColor &colour, QWidget *parent)
        : QAbstractButton(parent)
        , m_colour(colour)
        , m_look(selected ? 1.0 : 0.0)
    {
        setText(label);
        setShortcut(QKeySequence()); // options are user data: "&" is a character, not a shortcut
        setCheckable(true);
        setChecked(selected);
        setFont(appFont(14.5, 600));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Shows the change from the other look to this chip's own as under way for elapsedMs.
    void animateFrom(bool wasSelected, int elapsedMs)
    {
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(wasSelected ? 1.0 : 0.0);
        animation->setEndValue(isChecked() ? 1.0 : 0.0);
        animation->setDuration(themeAnimationMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &look) {
            m_look = look.toReal();
            update();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        animation->setCurrentTime(std::clamp(elapsedMs, 0, themeAnimationMs));
    }

    QSize sizeHint() const override
    {
        const int textWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
        return QSize(std::max(chipMinWidth, textWidth + 2 * chipPadding), chipHeight);
    }
    QSize minimumSizeHint() const override { return QSize(chipMinWidth, chipHeight); }

protected:
    // The checked state mirrors the value the chip was built with; a tap does not flip it.
    void nextCheckState() override { }

    // The second press of a double click would take back the answer the first one gave: the
    // second click within the system's double-click interval is ignored.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(mix(palette::inputBorder, m_colour, m_look), 1));
        painter.setBrush(mix(palette::inputFill, m_colour, m_look));
        painter.drawRoundedRect(box, 8, 8);
        if (isEnabled() && (isDown() || underMouse())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_look > 0.5 ? QColor(255, 255, 255, isDown() ? 50 : 28)
                                          : QColor(27, 58, 107, isDown() ? 28 : 14));
            painter.drawRoundedRect(box, 8, 8);
        }
        if (hasFocus()) {
            painter.setPen(QPen(palette::accentBlue, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
            // On a filled chip the blue ring alone is faint: a white one inside it.
            if (m_look > 0.5) {
                painter.setPen(QPen(Qt::white, 1.5));
                painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 5, 5);
            }
        }
        painter.setPen(mix(palette::labelText, Qt::white, m_look));
        painter.setFont(font());
        // Only a label wider than the whole row is shortened.
        const QRect textBox = rect().adjusted(chipPadding, 0, -chipPadding, 0);
        const bool fits = QFontMetricsF(font()).horizontalAdvance(text()) <= textBox.width() + 1;
        painter.drawText(rect(), Qt::AlignCenter,
                         fits ? text() : fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    QColor m_colour;
    qreal m_look; // 0 not selected, 1 selected, between while changing
};

// The owner rebuilds the row after a tap, so the row that shows the new value is a new one.
// The tapped row leaves here what it showed, and the row that takes its place (same window,
// same place, same options, the value that was reported) plays the change from there.
struct LookChange
{
    QPointer<QWidget> window;
    QPoint position;
    QStringList options;
    QString previousValue;
    QString reportedValue;
    QElapsedTimer since;
};

LookChange &pendingLookChange()
{
    static LookChange change;
    return change;
}

} // namespace

ChoiceButtons::ChoiceButtons(const QStringList &options, const QString &value, OnChange onChange,
                             QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_value(value)
    , m_onChange(std::move(onChange))
{
    auto *flow = new FlowLayout(this, 8, 8);
    for (const QString &option : options) {
        auto *chip = new ChoiceChip(option, option == value, choiceColour(option), this);
        chip->setAccessibleName(option); // as written: no "&" is taken out
        chip->installEventFilter(this);
        connect(chip, &QAbstractButton::clicked, this, [this, option] { tap(option); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    const qsizetype selected = options.indexOf(value);
    setTabStop(selected >= 0 ? int(selected) : 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChoiceButtons::setValue(const QString &value)
{
    if (value == m_value)
        return;
    const QString previous = m_value;
    m_value = value;
    for (int i = 0; i < m_options.size(); ++i) {
        const bool was = m_options.at(i) == previous;
        const bool is = m_options.at(i) == value;
        if (was == is)
            continue;
        auto *chip = static_cast<ChoiceChip *>(m_chips.at(i));
        chip->setChecked(is);
        chip->animateFrom(was, 0);
    }
    // The Tab stop follows the answer, unless the user is on another chip of the row.
    const qsizetype selected = m_options.indexOf(value);
    const bool focusInRow = m_tabStop >= 0 && m_tabStop < m_chips.size() && m_chips.at(m_tabStop)->hasFocus();
    if (selected >= 0 && !focusInRow)
        setTabStop(int(selected));
}

void ChoiceButtons::setTabStop(int chip)
{
    if (chip == m_tabStop || chip < 0 || chip >= m_chips.size())
        return;
    m_tabStop = chip;
    for (int i = 0; i < m_chips.size(); ++i)
        // The others keep a place in the chain (a click focuses them), but Tab passes them.
        // A click focuses any chip, so the keys that follow a pick act on its row.
        m_chips.at(i)->setFocusPolicy(i == chip ? Qt::StrongFocus : Qt::ClickFocus);
}

bool ChoiceButtons::eventFilter(QObject *watched, QEvent *event)
{
    const auto *chip = qobject_cast<QAbstractButton *>(watched);
    const int index = chip != nullptr ? int(m_chips.indexOf(chip)) : -1;
    if (index >= 0 && event->type() == QEvent::FocusIn)
        setTabStop(index);
    if (index >= 0 && event->type() == QEvent::KeyPress && handleKey(index, static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool ChoiceButtons::takeKey(const QKeyEvent *event)
{
    if (m_tabStop < 0 || m_tabStop >= m_chips.size()
        || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        m_chips.at(m_tabStop)->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false; // Enter on a card is the card's own
    default:
        return handleKey(m_tabStop, event);
    }
}

bool ChoiceButtons::handleKey(int chip, const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        const int n = key - Qt::Key_1;
        if (n < m_options.size()) {
            m_chips.at(n)->setFocus(Qt::OtherFocusReason);
            if (m_options.at(n) != m_value)
                report(m_options.at(n));
        }
        return true;
    }
    switch (key) {
    case Qt::Key_0:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!m_value.isEmpty())
            report(QString());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_options.at(chip) != m_value)
            report(m_options.at(chip));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : +1;
        const int target = std::clamp(chip + step, 0, int(m_chips.size()) - 1);
        m_chips.at(target)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return false;
    }
}

void ChoiceButtons::tap(const QString &option)
{
    report(option == m_value ? QString() : option);
}

void ChoiceButtons::report(const QString &reported)
{
    LookChange &change = pendingLookChange();
    change.window = window();
    change.position = mapTo(window(), QPoint());
    change.options = m_options;
    change.previousValue = m_value;
    change.reportedValue = reported;
    change.since.start();
    const OnChange onChange = m_onChange; // the owner may rebuild and delete this row
    if (onChange)
        onChange(reported);
}

void ChoiceButtons::paintEvent(QPaintEvent *event)
{
    // By the first paint the row has its place in the window.
    if (!m_painted) {
        m_painted = true;
        continueLookChange();
    }
    QWidget::paintEvent(event);
}

void ChoiceButtons::continueLookChange()
{
    LookChange &change = pendingLookChange();
    if (change.window == nullptr || change.window != window() || !change.since.isValid())
        return;
    const qint64 elapsed = change.since.elapsed();
    if (elapsed >= themeAnimationMs || change.position != mapTo(window(), QPoint())
        || change.options != m_options || change.reportedValue != m_value)
        return;
    change.window = nullptr;
    for (int i = 0; i < m_options.size(); ++i) {
        const bool was = m_options.at(i) == change.previousValue;
        const bool is = m_options.at(i) == m_value;
        if (was != is)
            static_cast<ChoiceChip *>(m_chips.at(i))->animateFrom(was, int(elapsed));
    }
}
