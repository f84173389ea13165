#include "core/network/api_client.h"
#include "support/core/test_client.h"
#include "support/environment.h"
#include "support/figures.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QFile>

#include <stdexcept>

namespace quorvia::bench {
namespace {

using namespace quorvia::testing;

constexpr qint64 kFileBytes = 200 << 20;
const QString kUpload = "/sys/upload.tio_x";

// The stand-in runs in this process and spools what it receives to disk, so its buffers count against the client.
void uploadLargeFile(benchmark::State& state) {
    const PrivateFolders folders;
    TestServer server;
    const TestClient client(server, server.world().addAccount("林晓"));
    QFile file(testPath("video.mp4"));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(kFileBytes)) {
        throw std::runtime_error("Cannot make the file to upload");
    }
    // The first request starts threads and loads plug-ins.
    await(client.api->postMultipart(kUpload, {.fieldName = "file", .fileBytes = "x"}));

    resetPeakMemory();
    const double before = residentMiB();
    for (auto _ : state) {
        await(client.api->postMultipart(kUpload, {.fieldName = "file", .filePath = file.fileName()}));
    }
    if (server.lastRequest(kUpload).files.at(0).content.size() != kFileBytes) {
        throw std::runtime_error("The file did not arrive whole");
    }
    reportAtMost("upload of 200 MiB, rise of peak memory", peakResidentMiB() - before, 16, "MiB");
}
BENCHMARK(uploadLargeFile)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvia::bench
