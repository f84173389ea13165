#pragma once

#include "features/auth/domain/enterprise_info.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// All that a user sees once the enterprise has retired this version.
class WindowsVersionBlockedPage final : public ui::Page {
    Q_OBJECT

public:
    explicit WindowsVersionBlockedPage(const PcUpdatePolicy& policy);

private:
    Task<> _download();

    QString _downloadUrl;
    ui::State<bool> _opening{this};
};

} // namespace quorvia
