#include "base/async.h"
#include "base/files.h"
#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/config/app_config.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "core/network/client_identity.h"
#include "core/storage/session_store.h"
#include "standin/services/bootstrap.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <numeric>

namespace quorvia::testing {
namespace {

using standin::Reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

const QString kQueueKey = "kiv.operationLog.queue";
const QString kBatchPath = "/api/operation-log/batch";
const QString kModePath = "/api/client-log-config";

QList<int> range(int from, int to) {
    QList<int> numbers(to - from);
    std::iota(numbers.begin(), numbers.end(), from);
    return numbers;
}

void setUploadBases(const QStringList& bases) {
    BuildSettings settings = BuildSettings::current();
    settings.logUploadBases = bases;
    BuildSettings::setCurrent(settings);
}

class OperationLog : public ::testing::Test {
protected:
    OperationLog() { await(KivOperationLog::waitForNativeCrashRecovery()); }

    static void recordNumbered(int from, int to) {
        for (const int number : range(from, to)) {
            KivOperationLog::record("test", QString::number(number));
        }
    }

    QList<int> uploadedNumbers() const {
        QList<int> numbers;
        for (const QJsonObject& event : service.logEvents()) {
            numbers.append(event["action"].toString().toInt());
        }
        return numbers;
    }

    QStringList storedQueue() const { return await(store->readStringList(kQueueKey)); }
    static void upload() { await(KivOperationLog::flushNow({.waitForNetwork = true})); }

    /// Restarts the log with that reply to its mode request, and answers which probes it records then.
    QStringList recordedAfterModeReply(const Reply& reply) {
        const auto bootstrap = std::make_shared<KivBootstrapDomainManager>(store, clock);
        await(store->remove(KivBootstrapDomainManager::kActiveBaseKey));
        server.script(kModePath).reply(reply);
        KivOperationLog::configure(store, bootstrap);
        waitUntil([&] { return store->readString(KivBootstrapDomainManager::kActiveBaseKey).result().has_value(); });

        const qsizetype before = log.events().size();
        KivOperationLog::record("http", "success", {.result = "success"});
        KivOperationLog::record("http", "error", {.result = "error"});
        KivOperationLog::record("crash", "crash");
        QStringList actions;
        for (const Json& event : log.events().mid(before)) {
            actions.append(event["action"].textOr());
        }
        return actions;
    }

    FakeClock clock;
    TestServer server;
    standin::Bootstrap& service = server.family<standin::Bootstrap>();
    std::shared_ptr<SessionStore> store = SessionStore::current();
    RecordedLog log;
};

TEST_F(OperationLog, AnEventHasItsKeysInOrderAndKnowsWhoseItIs) {
    const QString deviceId = await(stableDeviceIdOf(store, &Random::current()));
    await(store->writeString("kiv.session", R"({"uid": " ", "id": 9007199254740993})"));
    await(store->writeString("kiv.enterprise", R"({"enterprise_id": "acme"})"));

    KivOperationLog::record("im", "connect", {.message = QString(1199, 'm') + QString("😀"), .chatlinkid = "-7"});

    const Json event = log.events().at(0);
    QStringList keys;
    for (const auto& [key, value] : event.members()) {
        keys.append(key);
    }
    EXPECT_EQ(keys.join(' '), "eventId occurredAt category action result message chatlinkid traceId page targetType "
                              "targetId platform platformVersion appVersion packageName details deviceId uid "
                              "enterpriseId");
    EXPECT_EQ(event["occurredAt"], "2026-06-17T02:30:00.000Z");
    EXPECT_EQ(event["result"], "info");
    EXPECT_EQ(event["message"], QString(1199, 'm')) << "half an emoji is no text";
    EXPECT_EQ(event["details"].encode(), "{}");
    EXPECT_EQ(event["deviceId"], deviceId);
    EXPECT_EQ(event["uid"], "9007199254740993");
    EXPECT_EQ(event["enterpriseId"], "acme");

    await(store->writeString("kiv.session", "not JSON"));
    KivOperationLog::record("im", "soon");
    clock.advance(30s);
    KivOperationLog::record("im", "later");
    EXPECT_EQ(log.events("soon").at(0)["uid"], "9007199254740993");
    EXPECT_EQ(log.events("later").at(0)["uid"], "");
}

TEST_F(OperationLog, DetailsAreRedactedAndBounded) {
    Json details = json(R"({"contentType": 1, "c": "hi", "cid": 2, "user": {"PassWord": {"a": 1}, "ok": true},
                            "list": [{"accessToken": "t"}]})");
    details.set("items", Json::arrayOf(range(0, 60))).set("long", QString(600, 'x'));

    KivOperationLog::record("test", "details", {.details = details});

    EXPECT_EQ(log.events().at(0)["details"],
              json(R"({"contentType": "[REDACTED]", "c": "[REDACTED]", "cid": 2,
                       "user": {"PassWord": "[REDACTED]", "ok": true}, "list": [{"accessToken": "[REDACTED]"}]})")
                  .with({{"items", Json::arrayOf(range(0, 50))}, {"long", QString(500, 'x')}}));
}

TEST_F(OperationLog, EventsCarryThePageAndForTwentySecondsTheTrace) {
    for (const char* page : {" chat ", "chat", " "}) {
        KivOperationLog::setPage(QString::fromUtf8(page));
    }
    const QString traceId = KivOperationLog::beginAction(
        "chat.send", "chat", {.stateBefore = json(R"({"n": 1})"), .details = json(R"({"input": "key", "x": 1})")});
    clock.advance(20s);
    KivOperationLog::record("test", "within");
    clock.advance(1s);
    KivOperationLog::record("test", "beyond");

    ASSERT_THAT(log.events("page_view"), SizeIs(1));
    EXPECT_EQ(log.events("page_view").at(0)["details"], json(R"({"from": "startup", "to": "chat"})"));
    EXPECT_EQ(log.events("chat.send").at(0)["details"].encode(),
              R"({"phase":"start","input":"key","stateBefore":{"n":1},"x":1})");
    EXPECT_EQ(log.events("within").at(0)["traceId"], traceId);
    EXPECT_EQ(log.events("beyond").at(0)["traceId"], "");
    EXPECT_EQ(log.events("beyond").at(0)["page"], "chat");
}

TEST_F(OperationLog, ATracedActionRecordsHowItsWorkEnded) {
    const auto endOf = [&](const QString& action) { return log.events(action).at(1); };

    const Task<int> counted = traced(
        {"count", "group", {.targetId = "7"}}, [] { return Task<int>::ready(3); },
        [](int count) { return ActionFinish{.stateAfter = Json::object({{"count", count}})}; });
    EXPECT_EQ(await(counted), 3);
    EXPECT_EQ(endOf("count")["details"], json(R"({"phase": "finish", "stateAfter": {"count": 3}})"));
    EXPECT_EQ(endOf("count")["targetId"], "7");
    EXPECT_EQ(endOf("count")["traceId"], log.events("count").at(0)["traceId"]);

    const Task<> failed = traced({"fail", "group"}, []() -> Task<> { throw Error("无权限"); });
    EXPECT_EQ(awaitFailure(failed).message(), "无权限");
    EXPECT_EQ(endOf("fail")["result"], "error");
    EXPECT_EQ(endOf("fail")["message"], "无权限");

    auto work = std::make_optional<Completer<>>();
    traced({"abandon", "group"}, [&] { return work->task(); });
    work.reset();
    settle();
    EXPECT_EQ(endOf("abandon")["result"], "cancelled");
}

TEST_F(OperationLog, AnOverrunStartsAtTheBudget) {
    KivOperationLog::recordPerformanceOverrun("below", 100ms, {}, 99ms);
    KivOperationLog::recordPerformanceOverrun("at", 100ms, json(R"({"rows": 4})"), 100ms);

    ASSERT_THAT(log.events(), SizeIs(1));
    EXPECT_EQ(log.events("at").at(0)["details"], json(R"({"elapsedMs": 100, "budgetMs": 100, "rows": 4})"));
}

TEST_F(OperationLog, ABurstIsPersistedOnceAndUploadedInBatches) {
    recordNumbered(0, 45);
    clock.advance(799ms);
    EXPECT_THAT(storedQueue(), IsEmpty());
    clock.advance(1ms);
    EXPECT_THAT(storedQueue(), SizeIs(45));

    clock.advance(200ms);
    waitUntil([&] { return store->readStringList(kQueueKey).result().isEmpty(); });
    EXPECT_EQ(uploadedNumbers(), range(0, 45));
    EXPECT_EQ(server.count(kBatchPath), 3);
}

TEST_F(OperationLog, TheNewestEventsSurviveAnOutageAndARestart) {
    service.logListener().stop();
    recordNumbered(0, 490);
    upload();
    recordNumbered(490, 510);
    await(KivOperationLog::flushLocalNow());

    KivOperationLog::reset();
    store.reset();
    settle();
    store = SessionStore::current();
    KivOperationLog::configure(store, nullptr);
    clock.advance(1s);
    upload();
    service.logListener().start();
    clock.advance(29s);
    EXPECT_THAT(uploadedNumbers(), IsEmpty());
    clock.advance(1s);

    waitUntil([&] { return service.logEvents().size() == 500; });
    EXPECT_EQ(uploadedNumbers(), range(10, 510));
    EXPECT_THAT(log.events(), SizeIs(510));
}

TEST_F(OperationLog, EventsWhoseWriteFailedAreUploadedOnce) {
    const QString preferences = BuildSettings::current().supportFolder + "/kiv_preferences_profile_1.json";
    await(store->flush());
    ASSERT_TRUE(QFile::remove(preferences) && QDir().mkdir(preferences));
    recordNumbered(0, 3);
    await(KivOperationLog::flushLocalNow());

    QDir().rmdir(preferences);
    upload();

    EXPECT_EQ(uploadedNumbers(), range(0, 3));
}

TEST_F(OperationLog, EventsPersistedDuringAnUploadAreKept) {
    standin::Script& slow = server.script(kBatchPath).hold();
    recordNumbered(0, 5);
    await(KivOperationLog::flushNow());
    waitUntil([&] { return slow.waiting() == 1; });

    recordNumbered(5, 8);
    await(KivOperationLog::flushLocalNow());
    slow.release();
    upload();

    EXPECT_EQ(uploadedNumbers(), range(0, 8));
    EXPECT_THAT(storedQueue(), IsEmpty());
}

TEST_F(OperationLog, NeitherARefusingBaseNorADamagedEventHoldsUpTheQueue) {
    const standin::Listener& refusing = server.listen({.tls = standin::Tls::Trusted});
    server.script(kBatchPath).on(refusing).reply(Reply::raw(500)).always();
    setUploadBases({refusing.url(), service.logListener().url()});
    await(store->writeStringList(kQueueKey, {"{broken"}));

    recordNumbered(1, 3);
    upload();

    EXPECT_THAT(uploadedNumbers(), ElementsAre(1, 2));
    EXPECT_THAT(storedQueue(), IsEmpty());
}

TEST_F(OperationLog, OnlyPlainHttpsOriginsTakeUploads) {
    setUploadBases({" https://a.example// ", "http://b.example", "https://c.example/log", "https://u@d.example",
                    "https://e.example?x", "https://a.example", "https://f.example:8443"});
    EXPECT_THAT(AppConfig::operationLogBases(), ElementsAre("https://a.example", "https://f.example:8443"));
}

TEST_F(OperationLog, TheServersModeDecidesWhatIsRecorded) {
    waitUntil([&] { return server.count(kModePath) == 1; });
    await(store->writeString("kiv.enterprise", R"({"id": "a+b"})"));

    EXPECT_THAT(recordedAfterModeReply(Reply::raw(200, R"({"data": {"mode": "OFF"}})")), IsEmpty());
    EXPECT_EQ(server.lastRequest(kModePath).query["enterpriseId"], "a+b");
    EXPECT_THAT(recordedAfterModeReply(Reply::raw(200, R"({"mode": "errors"})")), ElementsAre("error", "crash"));
    EXPECT_THAT(recordedAfterModeReply(Reply::raw(200, R"({"mode": "loud"})")), SizeIs(3));

    service.logMode = "off";
    clock.advance(900s);
    waitUntil([&] {
        const qsizetype before = log.events().size();
        KivOperationLog::record("crash", "probe");
        return log.events().size() == before;
    });
}

TEST_F(OperationLog, TheLocalFileIsCutBackOncePastFiveMebibytes) {
    const QByteArray line = R"({"action":"old","padding":")" + QByteArray(994, 'x') + "\"}\n";
    const QString path = BuildSettings::current().supportFolder + "/quorvia-operation.jsonl";
    writeFileAtomically(path, line.repeated(5 * 1024 - 1));
    ASSERT_EQ(line.size(), 1024);

    recordNumbered(0, 1);
    EXPECT_THAT(await(KivOperationLog::localLogEntries()), SizeIs(5 * 1024));
    KivOperationLog::record("test", "last", {.message = QString(1000, 'x')});
    const QList<Json> events = log.events();
    EXPECT_THAT(events, SizeIs(4000));
    EXPECT_EQ(events.last()["action"], "last");
}

TEST_F(OperationLog, AnEventAfterALineCutShortStartsALineOfItsOwn) {
    // What a process that was killed in the middle of an append leaves behind.
    const QString path = BuildSettings::current().supportFolder + "/quorvia-operation.jsonl";
    writeFileAtomically(path, R"({"action":"whole"})"
                              "\n"
                              R"({"action":"cut)");

    KivOperationLog::record("test", "next");
    const QStringList lines = await(KivOperationLog::localLogEntries());
    ASSERT_THAT(lines, SizeIs(3));
    EXPECT_EQ(lines[1], R"({"action":"cut)");
    EXPECT_EQ(Json(Json::parse(lines[2].toUtf8()))["action"], "next");
}

TEST_F(OperationLog, AShutdownEndsWaitsAndRecordingWithoutAFailure) {
    standin::Script& stalled = server.script(kBatchPath).hold();
    recordNumbered(0, 1);
    const Task<> flushing = KivOperationLog::flushNow({.waitForNetwork = true});
    waitUntil([&] { return stalled.waiting() == 1; });

    KivOperationLog::shutdown();
    await(flushing);
    recordNumbered(1, 2);
    EXPECT_THAT(log.events(), IsEmpty());
    // The abandoned request times out, which must not be taken for an uncaught error.
    clock.advance(8s);

    KivOperationLog::configure(store, nullptr);
    EXPECT_THAT(log.events(), SizeIs(1));
    EXPECT_THAT(storedQueue(), SizeIs(1));
}

} // namespace
} // namespace quorvia::testing
