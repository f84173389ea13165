#include "features/chat/ui/group/batch_group_import_page.h"

#include "base/clock.h"
#include "base/error_hook.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"

namespace quorvia {
namespace {

struct Outcome {
    QString code;
    QString label;
    ui::Tone tone;
};

/// The account outcomes, and the chips of the job's counts.
const std::vector<Outcome> kOutcomes{
    {u"imported"_s, u"已导入"_s, ui::Tone::Accent},
    {u"already_member"_s, u"已在群"_s, ui::Tone::Info},
    {u"unavailable"_s, u"不可导入"_s, ui::Tone::Danger},
    {u"pending"_s, u"待继续"_s, ui::Tone::Warning},
};

qint64 countOf(const std::optional<Json>& record, Key key) {
    return record ? intValue((*record)[key]) : 0;
}

QString batchLabel(const Json& batch) {
    return firstText(batch, {"batch_no"}) + u"（"_s + QString::number(intValue(batch["success_count"])) + u"个账号）"_s;
}

} // namespace

QString nextBatchImportRequestId(const QString& uid) {
    static qint64 last = 0;
    last = std::max(last + 1, qint64(Clock::current().now().time_since_epoch().count()));
    return u"pc-"_s + uid + u'-' + QString::number(last);
}

BatchGroupImportPage::BatchGroupImportPage(ChatController& controller, QString groupid)
    : _controller(controller), _groupid(std::move(groupid)) {
    KivOperationLog::setPage(u"group_batch_account_import"_s);
    setTitle(u"后台账号强拉群"_s);
    setBackground(ui::color::kCanvas);

    QWidget* batches = ui::firstOf({
        {[this] { return _batches->empty(); },
         ui::label(u"暂无可导入的后台账号批次"_s, ui::type::kSecondary, {.alignment = Qt::AlignHCenter})},
        {true, ui::dropDown<QString>({.label = u"注册批次"_s,
                                      .options =
                                          [this] {
                                              ui::Options<QString> options;
                                              for (const Json& batch : _batches()) {
                                                  options.push_back({firstText(batch, {"id"}), batchLabel(batch)});
                                              }
                                              return options;
                                          },
                                      .value = [this] { return _selectedId(); },
                                      .onChanged = [this](const QString& id) { _choose(id); },
                                      .enabled = [this] { return !_running(); }})},
    });
    QWidget* run = ui::shownWhile(
        [this] { return !_batches->empty(); },
        ui::filledButton([this] { return _running() ? u"正在导入…"_s : u"确认强拉入群"_s; }, [this] { _run(); },
                         {.icon = "people-fill"_icon, .enabled = [this] { return !_running(); }, .wide = true}));
    QWidget* content =
        ui::form({ui::label(u"仅导入后台批量注册账号；每次最多处理100个账号。"_s, ui::type::kSecondary), batches,
                  _previewCard(), ui::label(_error, ui::type::kSecondary.in(ui::color::kRedText)), run, _result()});
    setBody(ui::firstOf({{_loading, ui::loadingView()}, {true, content}}));
    _loadBatches();
}

QString BatchGroupImportPage::_selectedId() const {
    return _selected() ? firstText(*_selected(), {"id"}) : QString();
}

QWidget* BatchGroupImportPage::_previewCard() {
    const auto line = [this](auto text) { return [this, text] { return _preview() ? text(*_preview()) : QString(); }; };
    QWidget* card = ui::card(
        ui::column({ui::label(line([](const Json& preview) {
                        return u"本次最多处理 "_s + QString::number(intValue(preview["window_count"])) + u" 个账号"_s;
                    })),
                    ui::label(line([](const Json& preview) {
                                  return u"可导入 "_s + QString::number(intValue(preview["eligible_count"])) +
                                         u" · 已在群 "_s + QString::number(intValue(preview["already_member_count"])) +
                                         u" · 不可导入 "_s + QString::number(intValue(preview["unavailable_count"]));
                              }),
                              ui::type::kSecondary),
                    ui::label(line([](const Json& preview) {
                                  return u"群剩余名额 "_s + QString::number(intValue(preview["remaining_capacity"])) +
                                         u"，本次预计导入 "_s + QString::number(intValue(preview["will_import_count"]));
                              }),
                              ui::type::kBody.bold())},
                   {.gap = 6}),
        {.tone = ui::Tone::Accent});
    return ui::shownWhile([this] { return _preview().has_value(); }, card);
}

QWidget* BatchGroupImportPage::_result() {
    QWidget* chips = ui::rebuiltOn(_lastResult, [this]() -> QWidget* {
        if (!_lastResult()) {
            return nullptr;
        }
        const Json job = stringKeyMap((*_lastResult())["job"]);
        ui::Items tags;
        for (const Outcome& outcome : kOutcomes) {
            tags.emplace_back(ui::tag(outcome.label + u' ' + QString::number(intValue(job[outcome.code + u"_count"_s])),
                                      outcome.tone));
        }
        ui::Items rows;
        for (const Json& item : listFrom((*_lastResult())["items"])) {
            const QString code = firstText(item, {"result_code"});
            const auto known = std::ranges::find(kOutcomes, code, &Outcome::code);
            const QString label = known == kOutcomes.end()      ? u"导入失败"_s
                                  : known->code == u"pending"_s ? u"待继续导入"_s
                                                                : known->label;
            const ui::Tone tone = known == kOutcomes.end() ? ui::Tone::Danger : known->tone;
            rows.emplace_back(ui::tile({.title = firstText(item, {"nick"}, u"账号"_s) + u"（UID "_s +
                                                 firstText(item, {"uid"}, u"-"_s) + u"）"_s,
                                        .subtitle = firstText(item, {"reason"}),
                                        .trailing = ui::tag(label, tone)}));
        }
        QWidget* more =
            intValue(job["pending_count"]) > 0
                ? ui::outlinedButton(
                      u"继续导入未完成账号"_s, [this] { _run(); },
                      {.icon = "arrow-repeat"_icon, .enabled = [this] { return !_running(); }, .wide = true})
                : nullptr;
        return ui::column(
            {ui::heading(u"本次导入结果"_s), ui::flow(tags), rows.empty() ? nullptr : ui::section(rows), more});
    });
    return chips;
}

Task<> BatchGroupImportPage::_loadBatches() {
    _loading = true;
    _error = QString();
    try {
        _batches = co_await _controller.repository()->groups().batchGroupImportBatches(_groupid);
        _selected = _batches->empty() ? std::nullopt : std::optional(_batches->front());
        if (_selected()) {
            co_await _loadPreview();
        }
    } catch (const std::exception& failure) {
        _error = errorText(failure);
    }
    _loading = false;
}

Task<> BatchGroupImportPage::_loadPreview() {
    if (!_selected()) {
        co_return;
    }
    const int request = ++_newestPreview;
    _preview = std::nullopt;
    _error = QString();
    try {
        Json preview = co_await _controller.repository()->groups().batchGroupImportPreview(_selectedId(), _groupid);
        if (request == _newestPreview) {
            _preview = std::move(preview);
        }
    } catch (const std::exception& failure) {
        if (request == _newestPreview) {
            _error = errorText(failure);
        }
    }
}

void BatchGroupImportPage::_choose(const QString& batchId) {
    if (_running()) {
        return;
    }
    const auto batch =
        std::ranges::find_if(_batches(), [&](const Json& it) { return firstText(it, {"id"}) == batchId; });
    if (batch == _batches->end()) {
        return;
    }
    _selected = *batch;
    _lastResult = std::nullopt;
    _loadPreview();
}

Task<> BatchGroupImportPage::_run() {
    if (!_selected() || _running()) {
        co_return;
    }
    const qint64 count = countOf(_preview(), "will_import_count");
    if (count <= 0) {
        _error = u"当前没有可立即导入的账号，请检查群名额或账号状态"_s;
        co_return;
    }
    const bool confirmed =
        co_await ui::confirm(this, {.title = u"确认强拉后台账号入群"_s,
                                    .text = u"本次最多处理100个账号，预计导入"_s + QString::number(count) +
                                            u"人；已在群、禁用或注销账号会在结果中单独列出。"_s,
                                    .confirm = u"确认导入"_s});
    if (!confirmed || _running()) {
        co_return;
    }
    const Json batch = *_selected();
    const QString batchId = firstText(batch, {"id"});
    const auto running = _running.raise();
    _error = QString();
    try {
        GroupApi& groups = _controller.repository()->groups();
        const QString requestId = nextBatchImportRequestId(_controller.currentUserId());
        Json result =
            co_await traced(TracedAction(u"group.batch_account_import"_s, u"group"_s,
                                         {.targetId = _groupid,
                                          .details = Json::object({{"batchId", batch["id"]}, {"willImport", count}})}),
                            [&] { return groups.executeBatchGroupImport(batchId, _groupid, requestId); });
        _lastResult = std::move(result);
        co_await _loadPreview();
        _controller.refresh();
    } catch (const std::exception& failure) {
        _error = errorText(failure);
    }
}

} // namespace quorvia
