/*
 * Lists past broadcasts page by page and lets the user replay, delete or pick one to send again.
 * _load fetches both the first page and later ones and writes the shared state: records, error,
 * page number and loading flags. The views read that state through conditions, and sync() rebuilds
 * the rows when the records' revision has moved. Since a refresh may overtake a load that is still
 * waiting, each load carries a generation number and gives up once it is no longer current.
 */
#include "features/chat/ui/broadcast/mass_send_history_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/platform/kiv_file_opener.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/broadcast/broadcast_draft.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <QSet>

namespace quorvia {
namespace {

constexpr int kListWidth = 880;
constexpr int kSquare = 64;
constexpr int kPadding = 16;

QString recordTitle(const KivMassSendRecord& record) {
    switch (record.contentType) {
    case ContentType::kImage:
        return u"[图片]"_s;
    case ContentType::kVoice:
        return u"[语音] "_s + historyDurationText(record.audioDurationSeconds());
    default:
        // Text of blanks only would leave an empty title, so a placeholder is shown.
        return trim(record.text).isEmpty() ? u"[消息]"_s : record.text;
    }
}

/// The records that are not listed yet, each once, in their order.
QList<KivMassSendRecord> unlisted(const QList<KivMassSendRecord>& listed, const QList<KivMassSendRecord>& page) {
    // Ids from the page are added as well, so repeats within one page are dropped too. With 9 and
    // 8 listed, a page of 8, 7, 7 yields one 7.
    QSet<QString> seen;
    for (const KivMassSendRecord& record : listed) {
        seen.insert(record.id);
    }
    QList<KivMassSendRecord> fresh;
    for (const KivMassSendRecord& record : page) {
        if (!seen.contains(record.id)) {
            seen.insert(record.id);
            fresh.append(record);
        }
    }
    return fresh;
}

} // namespace

QString historyDurationText(qint64 seconds) {
    // Without a known duration nothing is shown rather than "00:00"; 75 gives "01:15".
    return seconds < 1 ? QString() : clipDurationText(seconds);
}

MassSendHistoryPage::MassSendHistoryPage(ChatController& controller)
    : _controller(controller),
      _list(ui::paintedList({
          .name = u"群发记录"_s,
          .rowHeight = 120,
          .footer = _buildFooter(),
          .empty = _buildEmptyView(),
          .emptyShare = 0.64,
          .maxWidth = kListWidth,
          .scroll = {
              .onRefresh = [this] { return _load(true); }, .onNearEnd = [this] { _loadMore(); }, .nearDistance = 240},
      })) {
    setTitle(u"群发记录"_s);
    setActions({ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _load(true); },
                               {.enabled = [this] { return !_loading(); }})});
    // The full loading view is only for an empty list; a refresh leaves the rows that are already
    // there in sight.
    const auto waiting = [this] { return _loading() && _records->isEmpty(); };
    setBody(ui::firstOf({{waiting, ui::loadingView()}, {true, _list}}));
    setBackground(ui::color::kCanvas);
    _load(true);
}

void MassSendHistoryPage::sync() {
    // Stores the current revision and compares the previous one with it in a single step, so
    // unchanged records cost no rebuild.
    if (std::exchange(_listedRevision, _records.revision()) != _records.revision()) {
        _list->setRows(_rows());
    }
}

QWidget* MassSendHistoryPage::_buildEmptyView() {
    const auto hasError = [this] { return !_error().isEmpty(); };
    return ui::stateView({.icon = [hasError] { return hasError() ? "wifi-off"_icon : "megaphone"_icon; },
                          .title = [hasError] { return hasError() ? u"加载失败"_s : u"暂无群发记录"_s; },
                          .subtitle = _error});
}

QWidget* MassSendHistoryPage::_buildFooter() {
    const auto empty = [this] { return _records->isEmpty(); };
    QWidget* more = ui::row({ui::spinner(18)}, {.padding = 16, .justify = ui::Align::Center});
    QWidget* failed = ui::padded(16, ui::label(_error, ui::type::kCaption, {.alignment = Qt::AlignHCenter}));
    QWidget* end = ui::padded(16, ui::label(u"没有更多记录了"_s, ui::type::kCaption, {.alignment = Qt::AlignHCenter}));
    // The first condition that holds decides, so the order matters. An empty list shows no footer,
    // a running load hides the error of the one before, and an error hides the end notice.
    return ui::firstOf({
        {empty, new QWidget},
        {_loadingMore, more},
        {[this] { return !_error().isEmpty(); }, failed},
        {[this] { return !_hasMore(); }, end},
        {true, new QWidget},
    });
}

ui::ListRows MassSendHistoryPage::_rows() {
    // Rows are keyed by record id, which is why unlisted() lets no id in twice.
    return ui::rowsOf(_records(), &KivMassSendRecord::id,
                      [this](ui::RowLayout& row, const KivMassSendRecord& record) { _layOut(row, record); });
}

void MassSendHistoryPage::_layOut(ui::RowLayout& row, const KivMassSendRecord& record) {
    const QRect square(kPadding, kPadding, kSquare, kSquare);
    // Voice is decided by type, but a picture by whether its address resolves. An image record
    // without a usable address gets the same square as a text.
    if (record.contentType == ContentType::kVoice) {
        row.box(square, ui::color::kAccentSoft, 10);
        row.icon(square.adjusted(18, 18, -18, -18), "play-fill"_icon, ui::color::kAccentText);
        // The record is copied into the handler, so a tap does not depend on the list staying as
        // it is.
        row.region(u"播放语音"_s, {.rect = square,
                                   .gestures = {.onTap = [this, record] { _openVoice(record); }},
                                   .toolTip = u"播放语音"_s,
                                   .radius = 10});
    } else if (const QString url = _controller.resourceUrl(record.imagePath().value_or(QString())).value_or(QString());
               !url.isEmpty()) {
        row.paint(square,
                  avatarPainter({.url = url, .icon = "file-earmark-x"_icon, .cornerRadius = 10}, row.repainter()));
    } else {
        row.box(square, ui::color::kFill, 10);
        row.icon(square.adjusted(20, 20, -20, -20), "chat-square-text"_icon, ui::color::kSecondaryText);
    }

    // QRect::right() is the last pixel inside, hence the 1: 16 + 64 - 1 = 79, and 79 + 1 + 12 puts
    // the text at 92.
    const int left = square.right() + 1 + 12;
    const int deleteSize = 36;
    // Leaves room for the delete button and its gaps: a row 880 wide gives 880 - 92 - 16 - 36 - 8
    // = 728.
    const int width = row.width() - left - kPadding - deleteSize - 8;
    row.iconButton({row.width() - kPadding - deleteSize, kPadding - 4, deleteSize, deleteSize}, "trash3"_icon,
                   u"删除记录"_s, [this, record] { _delete(record); });
    // Each block is placed below the bottom of the last one, so a missing time leaves no gap.
    QRect last = row.paragraph({left, kPadding}, width, recordTitle(record), ui::type::kRowTitle, 3);
    last = row.paragraph({left, last.bottom() + 5}, width, u"发送给："_s + record.targetSummary(), ui::type::kSecondary,
                         2);
    if (const QString time = trim(record.createTime); !time.isEmpty()) {
        last = row.paragraph({left, last.bottom() + 3}, width, time, ui::type::kCaption, 1);
    }
    // Closes the page with this record as its result.
    last = row.button(
        {left, last.bottom() + 9, width, 30}, u"再群发一条"_s, [this, record] { pop(record); }, ui::Tone::Accent,
        Qt::AlignLeft);
    // The taller of text and square decides; with little text the row is still 16 + 64 + 16 = 96
    // high.
    row.setHeight(std::max(last.bottom() + 1 + kPadding, square.bottom() + 1 + kPadding));
    row.setBackground(ui::color::kSurface);
    row.setDivider(left);
}

Task<> MassSendHistoryPage::_load(bool reset) {
    if (reset) {
        // Makes every load still waiting out of date. If page 3 was asked for in generation 1 and
        // a refresh starts generation 2, the answer for page 3 is dropped.
        ++_generation;
        _loading = true;
        // The overtaken load returns early and will not clear its flag, so it is cleared here.
        _loadingMore = false;
        _error = QString();
    } else {
        _loadingMore = true;
    }
    // Kept in a local before the wait, to be compared with the member afterwards.
    const int generation = _generation;
    const int page = reset ? 1 : _nextPage;
    try {
        const FilteredPage<KivMassSendRecord> answer = co_await _controller.massSendHistory(page);
        if (generation != _generation) {
            co_return;
        }
        QList<KivMassSendRecord>& records = _records.edit();
        // The old rows go only once the answer is here, so a failed refresh keeps them.
        if (reset) {
            records.clear();
        }
        // Pages can overlap when the history changes between two requests, so records already
        // listed are skipped.
        records.append(unlisted(records, answer.items));
        // The server's own count decides, since unusable records were dropped from the page.
        _hasMore = answer.sentCount >= kPageSize;
        // Moves on only after success; a failed page is asked for again next time.
        _nextPage = page + 1;
        _error = QString();
    } catch (const std::exception& failure) {
        // A late failure must not put its error over the state of the newer load.
        if (generation != _generation) {
            co_return;
        }
        _error = errorText(failure);
    }
    (reset ? _loading : _loadingMore) = false;
}

void MassSendHistoryPage::_loadMore() {
    // Allows one load at a time, and none past the end, however often the scroll position reports.
    if (!_loading() && !_loadingMore() && _hasMore()) {
        _load(false);
    }
}

Task<> MassSendHistoryPage::_delete(KivMassSendRecord record) {
    if (!co_await ui::confirm(this, {.title = u"删除群发记录"_s,
                                     .text = u"只删除这条群发记录，不会撤回已经发送的消息。"_s,
                                     .confirm = u"删除"_s,
                                     .danger = true})) {
        co_return;
    }
    try {
        co_await _controller.deleteMassSendHistory({record.id});
        // Matched by id and not by position, since the list may have been reloaded during the two
        // waits. It runs only after the server call succeeded, so a failure leaves the row in
        // place.
        _records.edit().removeIf([&](const KivMassSendRecord& listed) { return listed.id == record.id; });
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> MassSendHistoryPage::_openVoice(KivMassSendRecord record) {
    const QString path = record.audioPath().value_or(QString());
    // A path that resolves to no address is told at once, before a download is tried.
    if (trim(_controller.resourceUrl(path).value_or(QString())).isEmpty()) {
        ui::showMessage(this, u"这条语音暂无可播放文件"_s);
        co_return;
    }
    // The system is given the file, not its address: a browser takes any address, and then nothing plays and
    // nothing is said where no program plays the clip.
    QString file;
    // Fetching and opening are tried apart because their errors are worded by different functions.
    try {
        file = co_await _controller.voiceClipFilePath(path);
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"打开语音失败："_s + errorText(failure));
        co_return;
    }
    try {
        co_await KivFileOpener::open(file);
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"打开语音失败："_s + KivFileOpener::errorMessage(failure));
    }
}

} // namespace quorvia
