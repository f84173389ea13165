/*
 * Builds the composer's panel with two views of equal height, the basic emoji and the user's saved
 * stickers. One observable flag, _showingStickers, selects the view, the title and the tools
 * beside it, and both the header buttons and the composer's request change it. A tapped emoji goes
 * out through an action, whereas a sticker is sent by the controller and the action only reports
 * success. The sticker list and the cooldown are read from the controller, whose change signal the
 * panel watches. Work that takes time runs in coroutines that show their failures as messages on
 * the panel.
 */
#include "features/chat/ui/composer/sticker_panel.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/history/default_emoji.h"
#include "shared/components/image/image_loader.h"
#include "shared/components/kit/kit.h"

#include <QFileInfo>
#include <QPainter>

namespace quorvia {
namespace {

// Both views share this height, so the panel keeps its size when the user switches between them.
constexpr int kBodyHeight = 152;
constexpr int kEmojiColumns = 8;
constexpr int kEmojiSize = 25;
constexpr int kTileWidth = 74;
constexpr int kTileHeight = 70;
constexpr int kTileGap = 6;

// The tap handler keeps copies of the callback and the character, because the references passed in
// need not live as long as the cell.
QWidget* emojiCell(const KivDefaultEmoji& emoji, const std::function<void(const QString&)>& insert) {
    const QString character = emoji.emoji.toString();
    QWidget* face = ui::label(character, ui::TextStyle{kEmojiSize}, {.alignment = Qt::AlignCenter});
    QWidget* cell = ui::tappable(emoji.tag.toString(), ui::padded({0, 4}, face),
                                 {.onTap = [insert, character] { insert(character); }});
    ui::setPlainToolTip(cell, emoji.tag.toString());
    return cell;
}

/// A sticker's own file, whole in its box; a broken image in its place when the file cannot be shown.
class StickerFace final : public QWidget {
public:
    // The loader's callback asks for a repaint, so the picture can appear after the widget was
    // first painted.
    explicit StickerFace(const QString& path) : _loader({.fit = ImageFit::contain}, [this] { update(); }) {
        setFixedSize(kTileWidth, kTileHeight);
        _loader.setSource({.localPath = path});
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The icon needs a failed load as well as nothing drawn, so a sticker that is still
        // loading leaves its box empty and does not look broken.
        if (!_loader.draw(painter, rect()) && _loader.hasFailed()) {
            constexpr int kIconSize = 28;
            // Centres the icon: in a box of 74 by 70 its corner lies at (74 - 28) / 2 = 23 and (70
            // - 28) / 2 = 21.
            const QRect icon(QPoint((width() - kIconSize) / 2, (height() - kIconSize) / 2),
                             QSize(kIconSize, kIconSize));
            ui::drawIcon(painter, icon, "file-earmark-x"_icon, ui::color::kHintText);
        }
    }

    ImageLoader _loader;
};

} // namespace

StickerPanel::StickerPanel(ChatController& controller, Actions actions)
    : _controller(controller), _actions(std::move(actions)) {
    // The cooldown label and the sticker list are read through functions, and this signal is the
    // cue to read them again.
    watch(&controller, &ChatController::changed);
    QWidget* body = ui::firstOf({{_showingStickers, _stickerGrid()}, {true, _emojiGrid()}});
    QWidget* content = ui::column({ui::divider(), _header(), ui::sized({.height = kBodyHeight}, body)}, {.gap = 0});
    setBody(ui::surface(content, {.fill = ui::color::kCanvas}));
}

// Compares with the last request, not with the view on screen. If emoji were requested and the
// user then switched to the stickers, another request for emoji changes nothing and the user's
// choice stays. Only a request that differs from the previous one overrides it.
void StickerPanel::setRequestedMode(bool showStickers) {
    if (showStickers != _requestedMode) {
        _requestedMode = showStickers;
        _showingStickers = showStickers;
    }
}

QWidget* StickerPanel::_header() {
    // With 12 seconds left this reads "12秒后可发表情", and at zero or below the label is empty.
    const auto cooldown = [this] {
        const qint64 seconds = _controller.groupStickerCooldownSeconds();
        return seconds > 0 ? QString::number(seconds) + u"秒后可发表情"_s : QString();
    };
    QWidget* stickerTools = ui::row(
        {ui::iconButton("cloud-download"_icon, u"加载云端表情"_s, [this] { _loadCloudStickers(); }, {.size = 30}),
         ui::iconButton("image"_icon, u"从相册添加"_s, [this] { _addFromFile(); }, {.size = 30}),
         ui::iconButton("emoji-smile"_icon, u"返回基础表情"_s, [this] { _showMode(false); }, {.size = 30})},
        {.gap = 2});
    QWidget* emojiTools = ui::iconButton("filetype-gif"_icon, u"我的动图"_s, [this] { _showMode(true); }, {.size = 30});
    return ui::row({ui::expanded(ui::label([this] { return _showingStickers() ? u"我的动图"_s : u"基础表情"_s; },
                                           ui::type::kBody.bold(), {.lines = 1})),
                    ui::label(cooldown, ui::type::kCaption.in(ui::color::kOrangeText)),
                    ui::shownWhile(_showingStickers, stickerTools),
                    ui::shownWhile([this] { return !_showingStickers(); }, emojiTools)},
                   {.padding = {12, 4, 8, 4}});
}

// Laid out once from the fixed set of emoji, whereas the sticker grid follows the controller's
// list.
QWidget* StickerPanel::_emojiGrid() {
    ui::Items cells;
    for (const KivDefaultEmoji& emoji : defaultEmoji()) {
        cells.emplace_back(emojiCell(emoji, _actions.insertEmoji));
    }
    return ui::scroll(
        ui::padded({8, 0, 8, 8}, ui::grid(cells, {.columns = kEmojiColumns, .minCellWidth = 0, .gap = 2})));
}

QWidget* StickerPanel::_stickerGrid() {
    QWidget* none = ui::column(
        {ui::spacer(), ui::label(u"还没有保存动图"_s, ui::type::kSecondary, {.alignment = Qt::AlignHCenter}),
         ui::aligned(ui::Align::Center, ui::tonalButton(u"加载云端表情"_s, [this] { _loadCloudStickers(); })),
         ui::spacer()},
        {.gap = 10});
    const auto stickers = [this] { return _controller.stickers(); };
    // The list is passed as a function, so the tiles can follow stickers that are added or removed
    // later.
    QWidget* tiles = ui::each(
        stickers, [this](const KivSticker& sticker) { return _tile(sticker); },
        ui::flow({}, {.gap = kTileGap, .padding = {12, 0, 12, 8}}));
    return ui::firstOf({{[this] { return _controller.stickers().isEmpty(); }, none}, {true, ui::scroll(tiles)}});
}

// A tap sends the sticker and a long press offers to remove it. Both handlers hold their own copy
// of the sticker, so they don't depend on the controller's list staying as it was.
QWidget* StickerPanel::_tile(const KivSticker& sticker) {
    QWidget* tile = ui::tappable(QFileInfo(sticker.filePath).fileName(), new StickerFace(sticker.filePath),
                                 {.onTap = [this, sticker] { _send(sticker); },
                                  .onLongPress = [this, sticker](QPoint) { _confirmRemove(sticker); }});
    ui::setPlainToolTip(tile, u"发送"_s);
    return tile;
}

// Leaves _requestedMode alone, which is how setRequestedMode can tell a new request from a
// repeated one.
void StickerPanel::_showMode(bool stickers) {
    _showingStickers = stickers;
}

// The sticker is taken by value because the coroutine needs it after the tap handler has returned.
// Only a successful send reports stickerSent. A refusal shows the controller's error if there is
// one, and an exception shows its own text.
Task<> StickerPanel::_send(KivSticker sticker) {
    try {
        if (co_await _controller.sendSticker(sticker.filePath, sticker.filename())) {
            _actions.stickerSent();
        } else if (const std::optional<QString>& error = _controller.error()) {
            ui::showMessage(this, *error);
        }
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// Nothing is removed before the user confirms, and the message of success comes only after the
// controller has finished.
Task<> StickerPanel::_confirmRemove(KivSticker sticker) {
    const bool confirmed = co_await ui::confirm(this, {.title = u"删除表情"_s,
                                                       .text = u"确定从当前账号的“我的表情”中删除吗？"_s,
                                                       .confirm = u"删除"_s,
                                                       .danger = true});
    if (!confirmed) {
        co_return;
    }
    try {
        co_await _controller.removeSticker(sticker);
        ui::showMessage(this, u"已从账号表情删除"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> StickerPanel::_loadCloudStickers() {
    try {
        const int added = co_await _controller.loadCloudStickers();
        // The count covers the stickers newly added, so zero is reported as up to date and not as
        // a failure.
        ui::showMessage(this, added != 0 ? u"已加载 "_s + QString::number(added) + u" 个云端表情到本机"_s
                                         : u"云端表情已是最新"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> StickerPanel::_addFromFile() {
    try {
        const auto choose = [this] {
            return ui::FilePicker::current().open(this,
                                                  {.title = u"添加自定义表情（支持 GIF 动图）"_s,
                                                   .extensions = {u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s}});
        };
        // The picker is handed to the controller as a function, not opened here, so that the
        // controller can run it as transient native UI.
        const Task<QStringList> choosing = _controller.runWithTransientNativeUi(choose);
        const QStringList paths = co_await choosing;
        // Only the first path that is not blank is saved. When there is none, the method ends
        // without a message.
        const auto chosen = std::ranges::find_if(paths, [](const QString& path) { return !isBlank(path); });
        if (chosen == paths.end()) {
            co_return;
        }
        // The trimmed path serves both for the saving and for the file name, so the two agree.
        const QString path = trim(*chosen);
        co_await _controller.saveStickerFile(path, QFileInfo(path).fileName());
        ui::showMessage(this, u"已保存到账号表情"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
