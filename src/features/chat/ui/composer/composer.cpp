#include "features/chat/ui/composer/composer.h"

#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/ui/composer/attachment_sender.h"
#include "features/chat/ui/composer/card_picker.h"
#include "shared/components/kit/kit.h"

#include <QKeyEvent>

namespace quorvia {
namespace {

constexpr int kEditingHeight = 190;

/// Enter sends, and breaks the line with any modifier.
class ComposerInput final : public ui::TextEditor {
public:
    explicit ComposerInput(ui::Action onSend) : _onSend(std::move(onSend)) {
        setAccessibleName(u"输入消息"_s);
        setFont(ui::type::kRowTitle.font());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

private:
    void keyPressEvent(QKeyEvent* event) override {
        const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (isComposing() && (isEnter || event->key() == Qt::Key_Escape)) {
            return; // They end the input method's composition, and nothing else.
        }
        if (!isEnter) {
            TextEditor::keyPressEvent(event);
        } else if (event->modifiers() & ~Qt::KeypadModifier) {
            insertPlainText(u"\n"_s);
            ensureCursorVisible();
        } else if (!event->isAutoRepeat()) {
            ui::react(this, _onSend);
        }
    }

    ui::Action _onSend;
};

} // namespace

Composer::Composer(ChatController& controller, ui::Text notice)
    : _controller(controller), _notice(std::move(notice)), _input(new ComposerInput([this] { _send(); })) {
    setFocusProxy(_input);
    connect(_input, &QTextEdit::textChanged, this, [this] { ui::requestSyncAround(this); });
    ui::onSync(this, [this] {
        const QString hint = _notice().isEmpty() ? u"输入消息"_s : _notice();
        if (hint != _input->placeholderText()) {
            _input->setPlaceholderText(hint);
        }
    });

    QWidget* editing = ui::column({_tools(), ui::expanded(ui::padded({8, 0}, _input)), _footer()},
                                  {.gap = 6, .padding = {12, 6, 16, 12}});
    ui::enabledWhile([this] { return _notice().isEmpty(); }, editing);
    setContent(ui::column({ui::divider(), _quoteBar(), ui::sized({.height = kEditingHeight}, editing)}, {.gap = 0}));
}

void Composer::quote(const KivMessage& message) {
    _quotedMessage = message;
    _input->setFocus();
    ui::requestSyncAround(this);
}

QWidget* Composer::_quoteBar() {
    const auto text = [this] { return u"引用："_s + messageSummaryText(*_quotedMessage); };
    QWidget* line =
        ui::row({ui::icon("quote"_icon, 16, ui::color::kAccentText),
                 ui::expanded(ui::label(text, ui::type::kSecondary, {.lines = 1})),
                 ui::iconButton("x-lg"_icon, u"取消引用"_s, [this] { _quotedMessage.reset(); }, {.size = 28})});
    return ui::shownWhile(
        [this] { return _quotedMessage.has_value(); },
        ui::padded({16, 10, 16, 0},
                   ui::surface(line, {.fill = ui::color::kCanvas, .radius = 8, .padding = {10, 3, 4, 3}})));
}

QWidget* Composer::_tools() {
    const auto card = [this](ui::Icon icon, const QString& toolTip, CardType type) {
        return ui::shownWhile(
            [this] { return _controller.featureFlags().isOpenCard; },
            ui::iconButton(icon, toolTip, [this, type] { pickAndSendCard(this, &_controller, type); }));
    };
    return ui::row({ui::iconButton("image"_icon, u"发送图片"_s, [this] { pickAndSendImages(&_controller, this); }),
                    ui::iconButton("folder2"_icon, u"发送文件"_s, [this] { pickAndSendFiles(&_controller, this); }),
                    ui::iconButton("film"_icon, u"发送视频"_s, [this] { _pickVideo(); }),
                    card("person-vcard"_icon, u"发送好友名片"_s, CardType::person),
                    card("people"_icon, u"发送群名片"_s, CardType::group)},
                   {.gap = 2});
}

QWidget* Composer::_footer() {
    const auto label = [this] {
        const qint64 cooldown = _controller.groupSendCooldownSeconds();
        return cooldown < 1 ? u"发送"_s : u"%1秒"_s.arg(cooldown);
    };
    QWidget* send =
        ui::filledButton(label, [this] { _send(); }, {.enabled = [this] { return _canSend(); }, .wide = true});
    send->setFocusPolicy(Qt::NoFocus);
    QWidget* hint =
        ui::label(u"Ctrl+Enter：换行   |   Enter：发送"_s, ui::type::kCaption.in(ui::color::kHintText), {.lines = 1});
    return ui::row({ui::spacer(), hint, ui::sized({.width = 112}, send)}, {.gap = 16});
}

bool Composer::_canSend() const {
    return _notice().isEmpty() && _controller.groupSendCooldownSeconds() < 1 && !isBlank(_input->text());
}

void Composer::_send() {
    if (!_canSend()) {
        return;
    }
    if (_controller.sendText(_input->text(), {}, _quotedMessage)) {
        _quotedMessage.reset();
        _input->clear();
    } else {
        ui::showMessage(this, _controller.error().value_or(QString()));
    }
}

void Composer::_pickVideo() {
    if (_videoSending && !_videoSending->isDone()) {
        return ui::showMessage(this, u"视频正在处理中，请稍候"_s);
    }
    _videoSending = pickAndSendVideo(&_controller, this);
}

} // namespace quorvia
