#pragma once

#include "shared/components/kit/kit.h"

namespace quorvia {

enum class PrivacyDocumentKind { agreement, privacy };

/// The user agreement or the privacy policy. Their texts are the operator's, in `assets/legal/documents.json`.
class PrivacyDocumentPage final : public ui::Page {
    Q_OBJECT

public:
    explicit PrivacyDocumentPage(PrivacyDocumentKind kind);
};

/// The outside SDKs that the privacy policy refers to.
class ThirdPartySdkDisclosurePage final : public ui::Page {
    Q_OBJECT

public:
    ThirdPartySdkDisclosurePage();
};

} // namespace quorvia
