#pragma once

#include "shared/components/kit/kit.h"

namespace quorvia {

/// Leads to the legal documents of the first start's prompt.
class PrivacyAndTermsPage final : public ui::Page {
    Q_OBJECT

public:
    PrivacyAndTermsPage();
};

/// A page that only says that it has nothing to show.
class SimpleMinePage final : public ui::Page {
    Q_OBJECT

public:
    SimpleMinePage(const QString& title, ui::Icon icon, const QString& emptyText);
};

} // namespace quorvia
