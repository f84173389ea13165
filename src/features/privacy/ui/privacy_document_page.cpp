/*
 * Builds the legal pages from one JSON resource, which each page reads afresh in its constructor.
 * The document page turns the chosen document's sections into headings and bodies, and a marked
 * section also gets a button that pushes the SDK page. That page shows an introduction and one
 * expandable card for each SDK.
 */
#include "features/privacy/ui/privacy_document_page.h"

#include "base/json.h"
#include "core/platform/kiv_file_opener.h"

#include <QFile>

#include <array>

namespace quorvia {

namespace {

// Both pages show these lines. They are fixed here and not read from the JSON, so a new edition of
// the documents needs a change in both places.
const QString kVersionLines = u"政策版本：QRV-PRIVACY-20260820\n更新及生效日期：2026年8月20日"_s;
constexpr ui::TextStyle kInformationStyle = ui::type::kSecondary.in(ui::rgb(0x667085));

struct SdkField {
    QStringView label;
    QStringView key;
};

// The order here is the order of the rows on a card. Each `key` is looked up in the SDK's JSON
// object, so it must match the name used there.
constexpr std::array<SdkField, 6> kSdkFields{{
    {u"开发者全称", u"developer"},
    {u"使用目的", u"purpose"},
    {u"使用场景", u"scenario"},
    {u"调用权限", u"permissions"},
    {u"个人信息类型", u"personalInformation"},
    {u"处理方式与频次时机", u"processing"},
}};

Json readDocuments() {
    QFile file(u":/assets/legal/documents.json"_s);
    // A file that does not open and a content that does not parse both end as `nullopt`, and so as
    // the same error, which leaves the constructor of the page being made.
    const std::optional<Json> documents = file.open(QIODevice::ReadOnly) ? Json::parse(file.readAll()) : std::nullopt;
    if (!documents) {
        throw Error(u"The legal documents of this build cannot be read"_s);
    }
    return *documents;
}

QWidget* documentSection(const Json& section) {
    return ui::column({ui::heading(section["heading"].textOr()), ui::label(section["body"].textOr())}, {.gap = 8});
}

// The link is taken by value, because the coroutine still needs it after the first suspension,
// when a caller's string might be gone.
Task<> openOfficialLink(QWidget* context, QString link) {
    try {
        co_await KivFileOpener::open(link);
    } catch (const std::exception&) {
        // When the link cannot be opened, the user can at least select and copy it from this
        // dialog.
        ui::confirm(
            context,
            {.title = u"链接"_s, .content = ui::selectableText(link), .confirm = u"关闭"_s, .cancel = QString()});
    }
}

class SdkCard final : public ui::View {
public:
    explicit SdkCard(const Json& sdk) {
        ui::Items details;
        for (const SdkField& field : kSdkFields) {
            details.push_back(ui::row(
                {ui::aligned(ui::Align::Start, ui::label(field.label.toString() + u'：', ui::type::kBody.bold())),
                 ui::expanded(ui::label(sdk[field.key].textOr()))},
                {.gap = 0}));
        }
        // The callback keeps its own copy of the link, since `sdk` is only a reference to the
        // constructor's argument.
        details.push_back(ui::link(sdk["linkLabel"].textOr(),
                                   [this, link = sdk["link"].textOr()] { openOfficialLink(this, link); },
                                   {.icon = "box-arrow-up-right"_icon}));

        const QString name = sdk["name"].textOr();
        QWidget* header =
            ui::row({ui::expanded(ui::heading(name)),
                     ui::icon([this] { return _expanded() ? "chevron-up"_icon : "chevron-down"_icon; }, 14)},
                    {.padding = 16});
        // A tap on the header flips `_expanded`, and both the arrow and the details follow that
        // one state.
        setBody(ui::card(
            ui::column({ui::tappable(name, header, {.onTap = [this] { _expanded = !_expanded(); }}, 12),
                        ui::shownWhile(_expanded, ui::column(details, {.gap = 8, .padding = {16, 8, 16, 16}}))},
                       {.gap = 0}),
            {.padding = 0}));
    }

private:
    ui::State<bool> _expanded{this};
};

} // namespace

PrivacyDocumentPage::PrivacyDocumentPage(PrivacyDocumentKind kind) {
    const bool isAgreement = kind == PrivacyDocumentKind::agreement;
    const Json documents = readDocuments();
    ui::Items items{
        ui::label(isAgreement ? u"Quorvia用户服务协议"_s : u"Quorvia隐私政策"_s, ui::type::kHeadline),
        ui::label(u"运营主体："_s + documents["operator"].textOr() + u'\n' + kVersionLines, kInformationStyle),
    };
    for (const Json& section : (isAgreement ? documents["agreement"] : documents["privacy"]).items()) {
        items.push_back(documentSection(section));
        // A section without this flag, or with a value that is no boolean, gets no button.
        if (section["leadsToSdkList"].asBool().value_or(false)) {
            items.push_back(ui::tonalButton(u"查看接入第三方 SDK 情况说明"_s,
                                            [this] { ui::push(this, new ThirdPartySdkDisclosurePage); },
                                            {.icon = "grid"_icon}));
        }
    }
    setTitle(isAgreement ? u"用户服务协议"_s : u"隐私政策"_s);
    setBody(ui::form(items));
}

ThirdPartySdkDisclosurePage::ThirdPartySdkDisclosurePage() {
    const Json documents = readDocuments();
    // The version lines and the introduction form the first card, ahead of the SDKs in their JSON
    // order.
    ui::Items cards{ui::card(ui::label(kVersionLines + u"\n\n"_s + documents["sdkIntroduction"].textOr()))};
    for (const Json& sdk : documents["sdks"].items()) {
        cards.push_back(new SdkCard(sdk));
    }
    setTitle(u"接入第三方 SDK 情况说明"_s);
    setBackground(ui::color::kCanvas);
    setBody(ui::form({ui::column(cards)}));
}

} // namespace quorvia
