/*
 * Runs the update decisions against a CUpdateServerSession. The installer search ranks the
 * listing, probes sizes and checks each candidate's minisign signature until one holds. The
 * firmware check opens the device folder and, for each kind, picks the newest package whose
 * whole-package signature verifies, keeping a failure counter in the settings store. Errors raised
 * while probing are hidden; afterwards only the reason the newest candidate was refused, or a
 * timeout, becomes the session's failure. Signatures are checked for the name and version the
 * listing gives, so a genuine signature of another file or release is refused.
 */
#include "update/UpdateChecks.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "device/Contents.h"
#include "settings/SettingsStore.h"
#include "text/Encoding.h"
#include "text/StringTable.h"
#include "text/UserPrompt.h"
#include "update/UpdateServerSession.h"
#include "update/UpdateStrings.h"

namespace Update {
namespace {

// Both counter values are kept as decimal text: ReadDecimal reads them and Store writes them, not
// as numbers.
constexpr const char16_t* kValueFailCount = u"FwUpdateFailCount";
constexpr const char16_t* kValueFailLimit = u"FwUpdateFailCountMax";
// A digest file holds a line; anything much longer is not one.
constexpr std::size_t kMaxDigestFile = 4096;
// A firmware package is fetched whole to check its signature.
constexpr std::size_t kMaxPackageBytes = 64u << 20;

// The failure text of a signature check that did not hold for `name`.
std::u16string SignatureFailure(ESignatureCheck check, std::string_view name, const SSignature& signature,
                                unsigned& id) {
    // Sets `id` to the string id it used, so the caller can pass that id with the text to the
    // session's Fail. OtherFile and OtherVersion share one message showing the trusted comment, so
    // the user sees what it really names.
    switch (check) {
        case ESignatureCheck::UnknownKey:
            id = kIdUntrustedKey;
            return Text::FormatString(id, name, KeyIdText(signature.keyId));
        case ESignatureCheck::CommentForged:
            id = kIdSignatureTampered;
            return Text::FormatString(id, name);
        case ESignatureCheck::NoFileComment:
            id = kIdSignatureNamesNothing;
            return Text::FormatString(id, name);
        case ESignatureCheck::OtherFile:
        case ESignatureCheck::OtherVersion:
            id = kIdSignatureForOther;
            return Text::FormatString(id, name, signature.trustedComment);
        case ESignatureCheck::Ok:
            break;
    }
    // Never asked for a signature that holds; the file's own mismatch is the nearest.
    id = kIdSignatureMismatch;
    return Text::FormatString(id, name);
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the package's signature, beside it in the listing, holds for all of it.
bool PackageSigned(CUpdateServerSession& session, const std::vector<std::string>& names,
                   const std::string& name, CVersion version) {
    // The listing is checked for the signature, and the signature is checked, before the package
    // is fetched. A package without a signature that holds is therefore never downloaded, not even
    // up to kMaxPackageBytes.
    if (!Listed(names, SignatureName(name))) return false;
    const auto signature = CheckSignatureFile(session, name, version);
    if (!signature) return false;
    const auto bytes = session.Fetch(name, kMaxPackageBytes);
    return bytes && VerifyBytes(signature->signature, signature->key, *bytes);
}

std::optional<std::uint32_t> ReadDecimal(Settings::CSettingsStore& store, std::u16string_view key,
                                         std::u16string_view name) {
    const auto value = store.ReadValue(key, name);
    if (!value || value->type != Settings::EValueType::String) return std::nullopt;
    const std::u16string& text = value->text;
    // At most ten digits: the largest, 9999999999, still fits the 64-bit sum, and anything above
    // UINT32_MAX, such as 4294967296, is then refused. An empty text, a sign or any other
    // character gives nothing.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    if (number > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

}  // namespace

std::vector<SInstallerName> RankInstallers(const std::vector<std::string>& names, CVersion current,
                                           std::string_view extension) {
    std::vector<SInstallerName> ranked;
    for (const std::string& name : names) {
        // Unsafe names are dropped before ranking, and only versions strictly above `current`
        // stay.
        if (!IsSafeServerName(name)) continue;
        const CVersion v = InstallerVersion(name, extension);
        if (v > current) ranked.push_back({name, v});
    }
    // stable_sort with a descending comparison keeps listing order among equal versions, so of two
    // names with the same version, the one listed first ranks first.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const SInstallerName& a, const SInstallerName& b) { return a.version > b.version; });
    return ranked;
}

SInstallerSearch SearchInstaller(CUpdateServerSession& session, std::string_view productName,
                                 CVersion current, std::string_view extension) {
    // A deadline the caller already set is left alone; only a deadline set here is cleared again
    // afterwards.
    const bool ownDeadline = !session.Deadline();
    if (ownDeadline) session.SetDeadline(kSearchDeadline);
    SInstallerSearch search;
    // When Open fails, the search stays default, with connected and listed both false.
    if (session.Open(productName)) search = FindInstaller(session, current, extension);
    if (ownDeadline) session.SetDeadline(std::nullopt);
    return search;
}

SInstallerSearch FindInstaller(CUpdateServerSession& session, CVersion current, std::string_view extension) {
    SInstallerSearch search;
    // The session is already open, so connected is set even if the listing then fails.
    search.connected = true;
    const auto names = session.List();
    if (!names) return search;
    search.listed = true;
    const bool show = session.ShowErrors();
    // Probe failures are hidden; the one worth showing is raised once after the loop, once the
    // caller's setting has been restored.
    session.SetShowErrors(false);
    const auto ranked = RankInstallers(*names, current, extension);
    for (std::size_t i = 0; i < ranked.size() && i < kMaxProbes; ++i) {
        const SInstallerName& candidate = ranked[i];
        // A folder named like an installer has no size, and an empty file (an
        // upload to the server that broke off) is no installer to start; the
        // next one may do.
        const auto size = session.FileSize(candidate.name);
        // Checked after the size probe, since each probe is a round trip that can use up the
        // deadline.
        if (session.DeadlinePassed()) break;
        if (!size || *size == 0) continue;
        // Nor is one without a signature that holds: it is never offered, and
        // the user learns why the newest one was passed over.
        const std::string signatureName = SignatureName(candidate.name);
        std::optional<SSignedFile> signature;
        if (!Listed(*names, signatureName))
            session.Fail(kIdNoSignature, Text::FormatString(kIdNoSignature, candidate.name, signatureName));
        else
            signature = CheckSignatureFile(session, candidate.name, candidate.version);
        if (!signature) {
            // Only the first refusal is kept; the ranking is newest first, so this is why the
            // newest candidate was passed over. It is taken from the session's last error, set by
            // the Fail just above or inside CheckSignatureFile.
            if (search.refusedId == 0) {
                search.refusedId = session.LastErrorId();
                search.refused = session.LastError();
            }
            continue;
        }
        SInstaller installer{candidate.name, *size, candidate.version, std::nullopt, *signature};
        const std::string digest = candidate.name + ".sha256";
        // The digest file is optional: digestName stays empty when the listing lacks it, and
        // FetchInstallerDigest then has nothing to check.
        if (Listed(*names, digest)) installer.digestName = digest;
        search.installer = std::move(installer);
        break;
    }
    session.SetShowErrors(show);
    // A timeout takes precedence over a refusal and clears listed, so callers do not read the
    // missing installer as nothing newer. A refusal is reported only when no installer was found;
    // if a later candidate held, it is used silently.
    if (!search.installer && session.DeadlinePassed()) {
        // Out of time is not "nothing newer".
        search.listed = false;
        session.FailTimedOut();
    } else if (!search.installer && search.refusedId != 0) {
        session.Fail(search.refusedId, search.refused);
    }
    return search;
}

CVersion BackgroundInstallerCheck(CUpdateServerSession& session, std::string_view productName,
                                  CVersion current) {
    // Errors stay hidden for the whole search and the caller's setting is restored afterwards; the
    // session is closed whether or not anything was found.
    const bool show = session.ShowErrors();
    session.SetShowErrors(false);
    const SInstallerSearch search = SearchInstaller(session, productName, current);
    session.SetShowErrors(show);
    session.Close();
    return search.installer ? search.installer->version : CVersion();
}

std::string SignatureName(std::string_view name) {
    return std::string(name) + ".minisig";
}

std::optional<SSignedFile> CheckSignatureFile(CUpdateServerSession& session, std::string_view name,
                                              CVersion version) {
    const std::string signatureName = SignatureName(name);
    const auto text = session.Fetch(signatureName, kMaxSignatureFile);
    // A failed fetch and a signature that does not parse give the same unreadable-signature
    // failure.
    const auto signature = text ? ParseSignature(*text) : std::nullopt;
    if (!signature) {
        session.Fail(kIdSignatureUnreadable, Text::FormatString(kIdSignatureUnreadable, signatureName, name));
        return std::nullopt;
    }
    SSignedFile checked{*signature, {}};
    // CheckSignatureFor writes the trusted key that signed into checked.key through the pointer.
    const ESignatureCheck check = CheckSignatureFor(*signature, session.Keys(), name, version, &checked.key);
    if (check != ESignatureCheck::Ok) {
        unsigned id = 0;
        std::u16string why = SignatureFailure(check, name, *signature, id);
        session.Fail(id, std::move(why));
        return std::nullopt;
    }
    return checked;
}

std::optional<CSha256::Digest> FetchInstallerDigest(CUpdateServerSession& session,
                                                    const SInstaller& installer, bool& ok) {
    // ok stays true, with nothing returned, when no digest file was listed; it turns false only
    // when a listed one cannot be fetched or parsed.
    ok = true;
    if (!installer.digestName) return std::nullopt;
    const auto text = session.Fetch(*installer.digestName, kMaxDigestFile);
    if (text)
        if (const auto digest = CSha256::ParseDigestFile(*text)) return digest;
    ok = false;
    session.Fail(kIdDigestUnreadable, Text::FormatString(kIdDigestUnreadable, *installer.digestName));
    return std::nullopt;
}

SPackageVersions NewestPackages(const std::vector<std::string>& names, const Device::CContents& installed) {
    SPackageVersions newest;
    for (const Device::SContentEntry& entry : installed.GetEntries()) {
        if (entry.Kind != kPackageFirmware && entry.Kind != kPackageOs) continue;
        CVersion& result = entry.Kind == kPackageFirmware ? newest.firmware : newest.os;
        for (const std::string& name : names) {
            const CVersion v = PackageVersion(name, entry.Kind);
            // The highest newer version: the listing's order says nothing.
            if (!v.IsNone() && entry.Version < v && result < v) result = v;
        }
    }
    return newest;
}

void TFailureCounter::RecordSuccess() {
    count = 0;
    // A success also restores the default limit, so the shrinking reminder intervals start over at
    // 100.
    limit = kDefaultLimit;
}

bool TFailureCounter::RecordFailure() {
    // A saturating increment: count never wraps past UINT32_MAX.
    if (count < UINT32_MAX) ++count;
    if (count <= limit) return false;
    // With the default limit of 100, the reminder fires at the 101st failure and the limit halves
    // to 50; reminders then follow after 51, 26, 13 and 7 failures. Once count is 10 or less at a
    // reminder, the limit becomes 10, so the next comes after 11 and halves it to 5, then after 6
    // back to 10.
    limit = count <= 10 ? 10 : limit / 2;
    count = 0;
    return true;
}

TFailureCounter TFailureCounter::Load(Settings::CSettingsStore& store, std::u16string_view key) {
    TFailureCounter counter;
    // Each value falls back to its own default when it is missing or not a decimal text.
    if (const auto c = ReadDecimal(store, key, kValueFailCount)) counter.count = *c;
    if (const auto l = ReadDecimal(store, key, kValueFailLimit)) counter.limit = *l;
    return counter;
}

bool TFailureCounter::Store(Settings::CSettingsStore& store, std::u16string_view key) const {
    if (!store.OpenKey(key, true)) return false;
    // Both writes are attempted even when the first fails; the result is false if either one
    // failed.
    const bool a = store.WriteValue(
        key, Settings::TSettingsValue::String(kValueFailCount, Text::Widen(std::to_string(count))));
    const bool b = store.WriteValue(
        key, Settings::TSettingsValue::String(kValueFailLimit, Text::Widen(std::to_string(limit))));
    return a && b;
}

std::u16string FirmwareSettingsKey(std::u16string_view productName) {
    // The product name is placed unchanged between the fixed prefix and "\\Settings".
    return u"Software\\Tolvex\\" + std::u16string(productName) + u"\\Settings";
}

std::string DeviceFolder(std::uint32_t deviceCode) {
    char text[16];
    // Gives eight lower-case hex digits with leading zeros, e.g. 0x1A2B becomes "00001a2b"; the
    // 16-byte buffer holds these and the terminator.
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(deviceCode));
    return text;
}

SFirmwareCheck RunFirmwareCheck(CUpdateServerSession& session, std::uint32_t deviceCode,
                                const Device::CContents& installed, Settings::CSettingsStore* store,
                                std::u16string_view key) {
    SFirmwareCheck check;
    TFailureCounter counter;
    // Without a store, the counter starts from its defaults on each call and nothing is kept.
    if (store != nullptr) counter = TFailureCounter::Load(*store, key);
    session.SetShowErrors(false);
    check.connected = session.Open(DeviceFolder(deviceCode));
    if (check.connected) {
        // Reaching the server counts as a success even if the listing then fails.
        counter.RecordSuccess();
        if (store != nullptr) counter.Store(*store, key);
        if (const auto names = session.List()) {
            // For each kind the newest package above the installed version
            // whose signature holds; a package counting for both kinds is
            // fetched once.
            std::map<std::string, bool> signedPackages;
            for (const Device::SContentEntry& entry : installed.GetEntries()) {
                if (entry.Kind != kPackageFirmware && entry.Kind != kPackageOs) continue;
                std::vector<SInstallerName> newer;
                for (const std::string& name : *names) {
                    const CVersion v = PackageVersion(name, entry.Kind);
                    if (!v.IsNone() && entry.Version < v && IsSafeServerName(name))
                        newer.push_back({name, v});
                }
                std::stable_sort(newer.begin(), newer.end(),
                                 [](const auto& a, const auto& b) { return a.version > b.version; });
                CVersion& result = entry.Kind == kPackageFirmware ? check.newest.firmware : check.newest.os;
                // As for installers, only the newest few are fetched and checked.
                if (newer.size() > kMaxProbes) newer.resize(kMaxProbes);
                for (const SInstallerName& package : newer) {
                    // Candidates are newest first, so once one is not above what is already found
                    // for this kind, none after it can be either.
                    if (package.version <= result) break;
                    auto known = signedPackages.find(package.name);
                    if (known == signedPackages.end())
                        known = signedPackages
                                    .emplace(package.name,
                                             PackageSigned(session, *names, package.name, package.version))
                                    .first;
                    // An unsigned package is passed over and the next older one is tried, up to
                    // the probe limit.
                    if (known->second) {
                        result = package.version;
                        break;
                    }
                }
            }
        }
        session.Close();
    } else {
        // Only a failed connection counts toward the reminder; remind is true only on the failure
        // that crosses the limit.
        check.remind = counter.RecordFailure();
        if (store != nullptr) counter.Store(*store, key);
    }
    return check;
}

Text::SMessage ReminderMessage(std::u16string_view deviceName) {
    Text::SMessage msg;
    msg.textId = kIdReminder;
    msg.text = Text::FormatString(kIdReminder, deviceName);
    msg.icon = Text::MsgIcon::Information;
    return msg;
}

}  // namespace Update
