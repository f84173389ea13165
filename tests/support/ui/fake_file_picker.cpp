/*
 * Answers dialogs from a queue of tasks that the test fills beforehand: `willChoose` and
 * `willFail` finish their task at once, while `willWait` leaves it pending. Opening and saving
 * draw on the same queue, so answers must be prepared in the order in which the dialogs come.
 */
#include "support/ui/fake_file_picker.h"

namespace quorvia::testing {
namespace {

Task<std::optional<QString>> firstPath(Task<QStringList> paths) {
    const QStringList chosen = co_await paths;
    co_return chosen.isEmpty() ? std::nullopt : std::optional(chosen.front());
}

/// The fakes that live, the newest of which answers. Two windows' drivers may go in either order.
std::vector<FakeFilePicker*> living;

} // namespace

FakeFilePicker::FakeFilePicker() {
    living.push_back(this);
    install(this);
}

FakeFilePicker::~FakeFilePicker() {
    std::erase(living, this);
    // With A made before B, the end of B installs A again, and the end of A leaves B in place.
    install(living.empty() ? nullptr : living.back());
}

void FakeFilePicker::willChoose(QStringList paths) {
    willWait().complete(std::move(paths));
}

void FakeFilePicker::willFail(const QString& message) {
    willWait().fail(Error(message));
}

Completer<QStringList> FakeFilePicker::willWait() {
    const Completer<QStringList> answer;
    _answers.push_back(answer.task());
    return answer;
}

Task<QStringList> FakeFilePicker::open(QWidget*, ui::OpenRequest request) {
    openRequests.push_back(std::move(request));
    return _nextAnswer();
}

Task<std::optional<QString>> FakeFilePicker::save(QWidget*, ui::SaveRequest request) {
    saveRequests.push_back(std::move(request));
    return firstPath(_nextAnswer());
}

Task<QStringList> FakeFilePicker::_nextAnswer() {
    if (_answers.empty()) {
        // Already complete with an empty list, which `firstPath` turns into no path.
        return Task<QStringList>::ready();
    }
    Task<QStringList> answer = _answers.front();
    _answers.pop_front();
    return answer;
}

} // namespace quorvia::testing
