#include "base/worker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>

#include <unordered_map>

namespace quorvia {
namespace {

using detail::Job;

/// Owns the jobs while they run, so that what they captured is never destroyed on a worker.
class Dispatcher final : public QObject {
public:
    static Dispatcher& instance() {
        static QPointer<Dispatcher> dispatcher;
        if (!dispatcher) {
            dispatcher = new Dispatcher;
            dispatcher->setParent(QCoreApplication::instance());
        }
        return *dispatcher;
    }

    ~Dispatcher() override {
        for (std::size_t reported = 0; reported < _jobs.size(); ++reported) {
            _reported.acquire();
        }
    }

    void submit(QThreadPool* pool, std::shared_ptr<Job> owned) {
        Job* const job = owned.get();
        _jobs.emplace(job, std::move(owned));
        (pool ? pool : &_sharedPool)->start([this, job] {
            job->run();
            QMetaObject::invokeMethod(this, [this, job] { _finish(job); }, Qt::QueuedConnection);
            _reported.release();
        });
    }

    [[nodiscard]] bool isBusy() const { return !_jobs.empty(); }

private:
    void _finish(Job* job) {
        _reported.acquire();
        const auto entry = _jobs.extract(job);
        runGuarded([job] { job->finish(); });
    }

    std::unordered_map<Job*, std::shared_ptr<Job>> _jobs;
    /// Counts the jobs whose worker no longer touches this object.
    QSemaphore _reported;
    /// Not Qt's global pool, which Qt's own image scaling waits on.
    QThreadPool _sharedPool;
};

} // namespace

void detail::submit(QThreadPool* pool, std::shared_ptr<Job> job) {
    Dispatcher::instance().submit(pool, std::move(job));
}

SerialWorker::SerialWorker() : _thread(std::make_unique<QThreadPool>()) {
    _thread->setMaxThreadCount(1);
    _thread->setExpiryTimeout(-1);
}

SerialWorker::~SerialWorker() = default;

bool hasPendingWork() {
    return Dispatcher::instance().isBusy();
}

} // namespace quorvia
