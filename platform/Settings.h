#pragma once
// The per-user settings store: one INI file,
// $XDG_CONFIG_HOME/Torva Kalmet GmbH/COM-TORVA.ini (~/.config/... without XDG_CONFIG_HOME),
// read through QSettings. Every value sits directly under the application's key, named like
// the value it stands for ("Port", "LanId", ...). Numbers and texts are the two value types.
//
// The path is worked out on every call rather than cached, so a test can point
// XDG_CONFIG_HOME at a temporary folder.

#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>

namespace plat {

inline constexpr const char* kSettingsOrganization = "Torva Kalmet GmbH";
inline constexpr const char* kSettingsApplication = "COM-TORVA";

// Status of a read.
enum SettingsStatus : uint16_t {
    SETTING_READ = 0,         // the stored value was returned
    SETTING_DEFAULTED = 1,    // missing or unusable: the default was written back and returned
    SETTING_UNAVAILABLE = 2,  // the store can be neither read nor created: nothing was written
    // A value is stored but cannot be used (not a number, not a text, too long, out of
    // range): the default is returned and the stored value is left as it was, so the user
    // can still see and mend it.
    SETTING_UNUSABLE = 3,
};

// Texts longer than this count as unusable (the store's readers keep at most 254 characters).
constexpr int kMaxSettingChars = 254;

// The INI file's path.
QString SettingsFilePath();

// Opens the store for writing. With `create` the folder and an empty file are created when
// missing; null when the store cannot be created or written (a file or folder whose write
// permissions are all off counts as not writable, even for root). Without `create`, null
// when there is no file.
std::unique_ptr<QSettings> OpenSettings(bool create = true);
// Opens the store for reading: the writable store (created when missing with `create`),
// else an existing file that can only be read (a read-only settings folder is still read).
// Null when there is neither.
std::unique_ptr<QSettings> OpenSettingsForReading(bool* writable = nullptr, bool create = true);

// A number; text that is not a whole 32-bit number is unusable. A missing value gets the
// default written back (where the store can be written). With status SETTING_UNAVAILABLE
// the result is 0.
int ReadSettingInt(const QString& name, int defaultValue, uint16_t* status = nullptr);
// A text; anything else (a list, more than `maxChars` characters; -1: no limit) is unusable.
// With status SETTING_UNAVAILABLE the result is empty.
QString ReadSettingString(const QString& name, const QString& defaultValue, uint16_t* status = nullptr,
                          int maxChars = kMaxSettingChars);
// Write failures are not reported to the user; the result only tells tests and callers who care.
bool WriteSettingInt(const QString& name, int value);
bool WriteSettingString(const QString& name, const QString& value);
// Removes a value; an absent store is left absent.
bool RemoveSetting(const QString& name);

}  // namespace plat
