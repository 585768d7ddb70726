#pragma once
// String ids of the update checks.

namespace Update {

inline constexpr unsigned kIdNoAnswer = 25003;       // "The update server does not answer."
inline constexpr unsigned kIdFolderMissing = 25004;  // "The folder %s cannot be opened ..."
inline constexpr unsigned kIdNoSession = 25005;      // "The internet session cannot be created."
inline constexpr unsigned kIdErrorNumber = 25006;    // "(error %d)"
inline constexpr unsigned kIdWizardTitle = 22002;
inline constexpr unsigned kIdUnknownDownloadError = 22018;  // "Unknown error while downloading."
inline constexpr unsigned kIdReminder = 22032;              // not reached repeatedly, firmware
inline constexpr unsigned kIdUpdateSoftware = 59600;        // "Update Brelvantor to version %s"
inline constexpr unsigned kIdUpdateFirmware = 59601;        // "Update Talvenbrecker to version %s"

inline constexpr unsigned kIdSizeMismatch = 62900;      // %s of %s bytes of %s, removed
inline constexpr unsigned kIdDigestMismatch = 62901;    // %s does not match its checksum, removed
inline constexpr unsigned kIdDigestUnreadable = 62902;  // the checksum file %s cannot be read
inline constexpr unsigned kIdLocalWriteFailed = 62903;  // %s cannot be written
inline constexpr unsigned kIdListingTooLarge = 62904;   // the listing of %s is too large
inline constexpr unsigned kIdTimedOut = 63550;          // did not finish within %d seconds

// Signatures: what is not offered, kept or started, and why.
inline constexpr unsigned kIdNoSignature = 63500;            // %s has no signature %s
inline constexpr unsigned kIdSignatureUnreadable = 63501;    // the signature %s cannot be read; %s
inline constexpr unsigned kIdUntrustedKey = 63502;           // %s is signed with key %s, not trusted
inline constexpr unsigned kIdSignatureTampered = 63503;      // the trusted comment of %s's signature
inline constexpr unsigned kIdSignatureNamesNothing = 63504;  // no file and version in %s's signature
inline constexpr unsigned kIdSignatureForOther = 63505;      // %s's signature says %s
inline constexpr unsigned kIdSignatureMismatch = 63506;      // %s does not match its signature, removed
inline constexpr unsigned kIdInstallerNotStarted = 63507;    // %s downloaded but not started
inline constexpr unsigned kIdPartNotAFile = 63509;           // %s is a pipe, device or folder
inline constexpr unsigned kIdDownloadInterrupted = 63510;

}  // namespace Update
