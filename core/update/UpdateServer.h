#pragma once
// Where the update server is: the maker's server unless the settings value
// "UpdateServer" (text, in the program's settings key) names another, and the
// environment variable BRELVANTOR_UPDATE_SERVER overrides both. The address is
// an URL such as "ftp://user:password@host:21/"; without a scheme it is taken
// as "ftp://". "ftps://" is FTP inside TLS
// from the first byte (usually port 990); "ftpes://" is FTP that switches to
// TLS at once (AUTH TLS) and refuses to go on without it. The server's
// certificate is checked against the system's authorities, or against the
// PEM file BRELVANTOR_UPDATE_CA_FILE names (a mirror with the lab's own
// authority).
#include <string>
#include <string_view>

namespace Settings {
class CSettingsStore;
}

namespace Update {

inline constexpr const char* kServerEnvironmentVariable = "BRELVANTOR_UPDATE_SERVER";
inline constexpr const char16_t* kServerSettingsValue = u"UpdateServer";
inline constexpr const char* kCaFileEnvironmentVariable = "BRELVANTOR_UPDATE_CA_FILE";

// The maker's own update server, without user or password (anonymous FTP);
// a mirror that wants an account carries it in its own address
// ("ftp://user:password@host/"), which messages show only as DisplayUrl.
std::string_view DefaultServerUrl();

// The address to use; `store` may be null (no settings).
std::string ServerUrl(Settings::CSettingsStore* store);

// The address without its user name and password, for messages.
std::string DisplayUrl(std::string_view url);

}  // namespace Update
