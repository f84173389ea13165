/*
 * Runs a keyword search over chat history through the controller and paints the hits as rows. A
 * submit, a scope change and the retry button lead to _load with a reset, while scrolling near the
 * end asks for a further page. _load keeps the keyword, page, flags and error in observed state;
 * sync passes changed results on to the painted list. A request can outlive the search that began
 * it, so an answer lands only while keyword, scope and _generation are still those it started
 * with. Code that resets the search must therefore also lower the loading flags, because a dropped
 * answer leaves them alone.
 */
#include "features/chat/ui/side/chat_history_search_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/network/api_exception.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/domain/message/message_timestamp.h"
#include "features/chat/ui/side/highlighted_text.h"

namespace quorvia {
namespace {

constexpr int kAvatar = 40;
constexpr int kPadding = 16;

// Returns the first candidate that still has text after trimming, in its trimmed form, so a name
// of spaces gives way to the next one. The result is empty when no candidate has text.
QString firstNonBlank(std::initializer_list<QString> candidates) {
    for (const QString& candidate : candidates) {
        if (const QString trimmed = trim(candidate); !trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return {};
}

// Serves both as the key that keeps a hit from being listed twice and as part of its row key. The
// chat type and link id come before the message id, so equal ids from two chats stay apart.
QString resultIdentity(const KivMessage& message) {
    return message.raw()["chat_type"].textOr() + u":"_s + message.chatlinkid() + u":"_s +
           message.mid().value_or(QString());
}

/// Shows a whole hit, which the list cuts.
class HitDialog : public ui::Dialog {
public:
    HitDialog(const QString& title, const QString& summary, const QString& time) : Dialog(title) {
        setPanelWidth(560);
        setBody(ui::sized({.maxWidth = 520}, ui::selectableText(summary)));
        setActions({ui::label(time, ui::type::kCaption), ui::spacer(), ui::textButton(u"关闭"_s, [this] { pop(); })});
    }
};

} // namespace

// Joins the summary and the file name, unless the summary already contains the name: "Report" with
// the file "a.pdf" becomes "Report a.pdf", while "Report a.pdf" stays as it is.
QString searchResultSummary(const KivMessage& message) {
    const QString summary = trim(messageSummaryText(message));
    const std::optional<KivMediaInfo> media = firstMediaInfo(message.localFilePath(), message.raw(), message.text());
    const QString fileName = media ? trim(media->filename.value_or(QString())) : QString();
    if (!fileName.isEmpty() && !summary.contains(fileName)) {
        // With an empty summary the joined text starts with a space, which the outer trim removes
        // so that the name stands alone.
        return trim(summary + u" "_s + fileName);
    }
    // The placeholder is reached only when the summary and the file name are both empty.
    return summary.isEmpty() ? u"[暂不支持的消息]"_s : summary;
}

// The field and the list are built in the initialiser list and refer to _scope, _loading and
// _loadingMore. Those states are declared before the widgets in the class, so they already exist
// here; keep that order.
ChatHistorySearchPage::ChatHistorySearchPage(ChatController& controller, KivChat chat)
    : _controller(controller),
      _chat(std::move(chat)),
      _query(ui::textField({
          .hint =
              [this] {
                  return _scope() == Scope::all ? u"搜索全部聊天记录的文字或文件名"_s : u"搜索当前会话的文字或文件名"_s;
              },
          .icon = "search"_icon,
          .maxLength = 100,
          .counter = false,
          .autofocus = true,
          .suffix = ui::iconButton("arrow-right-circle"_icon, u"搜索"_s, [this] { _search(); },
                                   {.enabled = [this] { return !_loading(); }, .color = ui::color::kAccentText}),
          .onSubmit = [this] { _search(); },
      })),
      _list(ui::paintedList({
          .name = u"聊天记录"_s,
          .rowHeight = 96,
          .footer =
              ui::shownWhile(_loadingMore, ui::row({ui::spinner(18)}, {.padding = 16, .justify = ui::Align::Center})),
          .scroll = {.onNearEnd = [this] { _loadMore(); }, .nearDistance = 240},
      })) {
    _query->setObjectName(u"chat-history-search-field"_s);
    setTitle(u"搜索聊天记录"_s);
    // Switching is blocked during a first page but not while a further page loads. _changeScope
    // covers that case by making the pending answer stale.
    QWidget* scope = ui::segmented<Scope>({
        .options = ui::Options<Scope>{{Scope::all, u"全部聊天记录"_s}, {Scope::current, u"当前会话"_s}},
        .value = _scope,
        .onChanged = [this](Scope chosen) { _changeScope(chosen); },
        .enabled = [this] { return !_loading(); },
        .wide = true,
    });
    scope->setObjectName(u"chat-history-search-scope"_s);
    const auto caption = [this] {
        return _scope() == Scope::all ? u"搜索你有权查看的全部单聊和群聊记录"_s
                                      : u"仅搜索“"_s + _chat.name() + u"”中的聊天记录"_s;
    };
    setBody(ui::column({ui::column({scope, _query, ui::caption(caption)}, {.gap = 10, .padding = {16, 12, 16, 12}}),
                        ui::divider(), ui::expanded(_buildResults())},
                       {.gap = 0}));
}

// Stores the current revision and rebuilds the rows only if it differs from the one last shown.
// The rows also depend on keyword and scope, which is enough here because the code that changes
// either one edits _results too.
void ChatHistorySearchPage::sync() {
    if (std::exchange(_shownRevision, _results.revision()) != _results.revision()) {
        _list->setRows(_rows());
    }
}

QWidget* ChatHistorySearchPage::_buildResults() {
    const auto prompt = [this] {
        return _scope() == Scope::all ? u"输入关键词查找全部聊天记录"_s : u"输入关键词查找当前会话记录"_s;
    };
    // Passes no keyword, so _load repeats the last searched one, not what the field holds now.
    const auto retry = [this] { _load(true); };
    // The error asking for a keyword comes with an empty _keyword, and a retry would then return
    // at once from _load. The view is rebuilt when a keyword appears or goes, so that the button
    // has an action just when it can do something.
    QWidget* failed =
        ui::rebuiltOn([this] { return !_keyword().isEmpty(); },
                      [this, retry] {
                          return ui::stateView({.icon = "exclamation-circle"_icon,
                                                .title = _error,
                                                .actionLabel = u"重新搜索"_s,
                                                .onAction = _keyword().isEmpty() ? ui::Action() : ui::Action(retry)});
                      });
    // The first case that holds is shown, so the order matters. Loading hides an old error, an
    // error hides the hits even when it came from a further page, and the opening prompt is left
    // for when no keyword has been searched.
    return ui::firstOf({
        {_loading, ui::loadingView()},
        {[this] { return !_error().isEmpty(); }, failed},
        {[this] { return !_keyword().isEmpty() && _results->isEmpty(); },
         ui::stateView({.icon = "search"_icon, .title = u"没有找到相关聊天记录"_s})},
        {[this] { return !_keyword().isEmpty(); }, _list},
        {true, ui::stateView({.icon = "search"_icon, .title = prompt})},
    });
}

ui::ListRows ChatHistorySearchPage::_rows() {
    return ui::rowsOf(
        _results(), [](const KivMessage& message) { return u"chat-history-result-"_s + resultIdentity(message); },
        [this](ui::RowLayout& row, const KivMessage& message) { _layOut(row, message); });
}

// Lays out one hit from top to bottom. In the scope of all chats the heading is the chat and the
// sender gets a line of its own; in a single chat the sender is the heading and that line is left
// out.
void ChatHistorySearchPage::_layOut(ui::RowLayout& row, const KivMessage& message) {
    const bool everywhere = _scope() == Scope::all;
    const QString sender = _senderLabel(message);
    const QString chatName = _chatLabel(message);
    const QString heading = everywhere ? chatName : sender;
    const QString time = messageTimestampLabel(message);

    const QRect avatar(kPadding, kPadding, kAvatar, kAvatar);
    row.box(avatar, ui::color::kAccentSoft, kAvatar / 2);
    row.text(avatar, leftGraphemes(heading, 1), ui::type::kHeading.in(ui::color::kAccentText), Qt::AlignHCenter);

    // QRect::right() is the last pixel inside, hence the + 1: the avatar spans 16 to 55, so the
    // text starts at 55 + 1 + 12 = 68. A row 400 wide leaves 400 - 68 - 16 = 316 for it.
    const int left = avatar.right() + 1 + 12;
    const int width = row.width() - left - kPadding;
    // The time is placed first because the heading gets what remains: with the time box starting
    // at 320, the heading is 320 - 68 - 8 = 244 wide.
    const QRect timeBox = row.text({left, kPadding, width, 22}, time, ui::type::kCaption, Qt::AlignRight);
    row.text({left, kPadding, timeBox.left() - left - 8, 22}, heading, ui::type::kRowTitle);
    int top = kPadding + 24;
    if (everywhere) {
        row.text({left, top, width, 18}, sender, ui::type::kCaption);
        top += 20;
    }
    const QString summary = searchResultSummary(message);
    // Shared with the paint callback, which runs after this method has returned. The size measured
    // here also sets the row height.
    const auto block = std::make_shared<HighlightedBlock>(summary, keywordRanges(summary, _keyword()), width, 3);
    row.paint(
        QRect(QPoint(left, top), block->size()),
        [block](QPainter& painter, const QRect& box) { block->draw(painter, box.topLeft()); }, summary);
    // A short summary must not cut the avatar, whose bottom edge is at 56, so the row is at least
    // 56 + 16 = 72 high. A block of 54 starting at 60 gives 114 + 16 = 130.
    row.setHeight(std::max(top + block->size().height(), avatar.bottom() + 1) + kPadding);
    row.setDivider(left);
    const QString title = everywhere ? chatName + u" · "_s + sender : sender;
    row.setGestures({.onTap = [this, title, message, summary] { _showDetail(title, message, summary); }});
}

QString ChatHistorySearchPage::_senderLabel(const KivMessage& message) const {
    if (message.senderUid() == _controller.currentUserId()) {
        return u"我"_s;
    }
    const QString uid = trim(message.senderUid());
    // The uid label is offered only with a uid, since the bare prefix would count as text and keep
    // the unknown-user label from being reached.
    const QString named = firstNonBlank({message.senderName(), uid.isEmpty() ? QString() : u"用户 "_s + uid});
    return named.isEmpty() ? u"未知用户"_s : named;
}

// Prefers the name the hit carries under either spelling of the key. The page's own chat name may
// stand in only when searching that chat, as a hit from all chats can belong to another one; there
// the chat type decides the label.
QString ChatHistorySearchPage::_chatLabel(const KivMessage& message) const {
    const Json& raw = message.raw();
    const QString named = firstNonBlank(
        {raw["chat_name"].textOr(), raw["chatName"].textOr(), _scope() == Scope::current ? _chat.name() : QString()});
    if (!named.isEmpty()) {
        return named;
    }
    return raw["chat_type"].textOr() == u"group" ? u"群聊"_s : u"私聊"_s;
}

// Submitting from the field is possible while a search is loading, unlike the button beside it.
// The new search raises the generation, so the earlier answer is ignored.
void ChatHistorySearchPage::_search() {
    const QString query = trim(_query->text());
    if (query.isEmpty()) {
        // An answer still on its way no longer matches the keyword, and is dropped.
        _keyword = QString();
        _results.edit().clear();
        _listed.clear();
        _hasMore = false;
        _loading = false;
        _loadingMore = false;
        _error = u"请输入要查找的聊天内容"_s;
        return;
    }
    if (QWidget* focused = focusWidget()) {
        focused->clearFocus();
    }
    _load(true, query);
}

void ChatHistorySearchPage::_changeScope(Scope scope) {
    if (scope == _scope()) {
        return;
    }
    // Makes pending answers stale before the state is reset. They then return without touching the
    // flags, which is why both loading flags are lowered below.
    ++_generation;
    _scope = scope;
    _keyword = QString();
    _results.edit().clear();
    _listed.clear();
    _error = QString();
    _page = 1;
    _hasMore = false;
    _loading = false;
    _loadingMore = false;
    // Searches again with the text now in the field, which may differ from the last searched
    // keyword. The new scope is already set by now, as _load reads it.
    if (const QString query = trim(_query->text()); !query.isEmpty()) {
        _load(true, query);
    }
}

Task<> ChatHistorySearchPage::_load(bool reset, std::optional<QString> given) {
    // Without a given keyword, as for a retry or a further page, the listed one is used.
    const QString keyword = trim(given.value_or(_keyword()));
    if (keyword.isEmpty()) {
        co_return;
    }
    const Scope scope = _scope();
    // A reset opens a new generation and empties the list together with _listed, which has to
    // match it. A further page stays in the current generation and leaves the hits in place.
    if (reset) {
        ++_generation;
        _loading = true;
        _loadingMore = false;
        _keyword = keyword;
        _page = 1;
        _results.edit().clear();
        _listed.clear();
    } else {
        _loadingMore = true;
    }
    _error = QString();
    const int generation = _generation;
    const int page = _page;
    // The copies of keyword, generation and scope live in the coroutine's frame, so the references
    // stay valid across the wait, while the members may have changed meanwhile.
    const auto current = [&] { return _keyword() == keyword && _generation == generation && _scope() == scope; };
    try {
        const FilteredPage<KivMessage> answer =
            co_await (scope == Scope::all ? _controller.searchAllChatMessages(keyword, page)
                                          : _controller.searchChatMessages(_chat, keyword, page));
        if (!current()) {
            co_return;
        }
        QList<KivMessage>& results = _results.edit();
        for (const KivMessage& message : answer.items) {
            // A hit that an earlier page already brought is skipped, so overlapping pages neither
            // repeat a row nor its key.
            if (const QString identity = resultIdentity(message); !_listed.contains(identity)) {
                _listed.insert(identity);
                results.append(message);
            }
        }
        // The server's count decides, since recalled hits and hits without an id were dropped from the page.
        _hasMore = answer.sentCount >= kPageSize;
        // With 30 sent for page 1 the next request asks for page 2, even if fewer hits were kept.
        // With 29 the number stays, and _loadMore stops asking.
        if (_hasMore()) {
            _page = page + 1;
        }
    } catch (const std::exception& failure) {
        if (!current()) {
            co_return;
        }
        // Keeps scrolling from repeating the failed request; searching again starts from the first
        // page.
        _hasMore = false;
        // Only an ApiException has its own text shown. Other failures get a general message.
        _error = dynamic_cast<const ApiException*>(&failure) ? errorText(failure) : u"搜索失败，请稍后重试"_s;
    }
    _loading = false;
    _loadingMore = false;
}

// Scrolling can report the near end again while a page is on its way, so the flags let one request
// run at a time and none past the last page.
void ChatHistorySearchPage::_loadMore() {
    if (_hasMore() && !_loading() && !_loadingMore()) {
        _load(false);
    }
}

Task<> ChatHistorySearchPage::_showDetail(QString title, KivMessage message, QString summary) {
    co_await ui::present(this, new HitDialog(title, summary, messageTimestampLabel(message)));
}

} // namespace quorvia
