#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Size.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {
class HttpClient;
}

namespace gfx {
class Image;
}

namespace ui {
class NavigationController;
class ViewController;
}

// Small stateless chores shared by every area: typed user defaults, JSON text, package images
// and property lists, the packaged city list and code tables, list texts, the password rule and
// the screenshot file. Package property lists are read anew on every call; a missing or
// unreadable one gives a null list and empty names, never a failure. Every call is safe from
// any thread.
class Common {
public:
    // The setters synchronize the standard store at once.
    static void setStringToUserDefaultsWithKey(std::string_view text, std::string_view key);
    // A stored number as its decimal text, a flag as "1" or "0"; nothing when absent or of
    // another kind.
    static std::optional<std::string> stringFromUserDefaults(std::string_view key);
    static void setBoolToUserDefaultsWithKey(bool flag, std::string_view key);
    static bool boolFromUserDefaults(std::string_view key);
    static void setInterToUserDefaultsWithKey(long long value, std::string_view key);
    static long long integerFromUserDefaults(std::string_view key);
    static void setFloatToUserDefaultsWithKey(float value, std::string_view key);
    static float floatFromUserDefaults(std::string_view key);
    static void setDoubleToUserDefaultsWithKey(double value, std::string_view key);
    static double doubleFromUserDefaults(std::string_view key);
    // A null object removes the key.
    static void setObjectToUserDefaultsWithKey(fnd::Value object, std::string_view key);
    // Null when absent.
    static fnd::Value objectFromUserDefaults(std::string_view key);
    // Takes effect in memory at once; storage sees it only at the store's next synchronize.
    static void removeAnyFromUserDefaults(std::string_view key);

    // Null for nothing, the empty text, text that is not JSON, or JSON whose top level is not
    // an object or an array.
    static fnd::Value jsonValue(const std::optional<std::string>& text);
    // Compact JSON; nothing for a null object.
    static std::optional<std::string> jsonString(const fnd::Value& object);

    // The package picture "<name>.png"; null when there is none or it does not decode.
    static std::shared_ptr<gfx::Image> fileLoadPNGWithName(std::string_view name);
    // The same picture as a value, for the setters that take one.
    static std::optional<gfx::Image> packagePicture(std::string_view name);
    // The package picture of a whole file name ("10.jpg"); nothing when there is none or it
    // does not decode.
    static std::optional<gfx::Image> packagePictureFile(std::string_view fileName);
    // The array of the package property list "<name>.plist"; null when it is missing or holds
    // no array. Read once and shared: the value stays valid and unchanged for the program's life.
    static const fnd::Value& getPlistData(std::string_view name);
    // The package's property list "name.plist" when it is a dictionary; null otherwise. Shared
    // as getPlistData's lists are.
    static const fnd::Value& getPlistDictionary(std::string_view name);
    // The provinces of "CityCode", each {cityCode, cityName, level[, cityList]}; null when
    // missing. Shared as getPlistData's lists are.
    static const fnd::Value& getCityList();
    // A province code gives the province's name whatever the show type; a city code gives the
    // city's name alone for show type 1 and the province's name followed by the city's for any
    // other. "" when the code is in no entry.
    static std::string getCityNameByCodeShowType(std::string_view code, int showType);
    // The first province (top level only) named `name`; null when none.
    static fnd::Value getCityItembyName(std::string_view name);
    // The name of `code` in the first element of the list "<type>.plist" that maps it; "" when
    // none.
    static std::string getItemByCodeWithType(std::string_view code, std::string_view type);
    // The same lookup in a list already read with getPlistData(), for callers naming many codes.
    static std::string getItemByCodeInList(std::string_view code, const fnd::Value& list);
    // The member `key` of the dictionary property list "<listName>.plist"; "" when absent.
    static std::string getCodeNameWithKey(std::string_view listName, std::string_view key);
    static std::string getGraduateNameByCode(std::string_view code);
    static std::string getUniversityNameByCode(std::string_view code);
    static std::string getMajorNameByCode(std::string_view code);
    // The package's "CFBundleVersion"; "" when absent.
    static std::string getAppVersion();
    // The user-defaults key of the job-search history: "jobHistory_" and the user id while
    // signed in, else "jobHistory".
    static std::string getJobHistoryKey();

    // Minimum and maximum in yuan per month, 0 meaning open.
    static std::string getSalaryDescAnd(int minimum, int maximum);
    // "yyyy-MM-dd" to "yyyy年MM月" in the device's calendar and time zone; nothing for a text
    // that is not such a date.
    static std::optional<std::string> formatDate(std::string_view text);
    // A resume entry's date as the resume screens show it: "yyyy-MM-dd", "yyyy-MM" and
    // "yyyy年MM月" give "yyyy年MM月", a bare "yyyy年" (a year picked in the year picker) stays;
    // nothing for any other text.
    static std::optional<std::string> readResumeDate(std::string_view text);
    // 6 to 16 characters, each an ASCII digit, an ASCII letter or one of the 36 listed
    // symbols, mixing at least two of those three kinds.
    static bool validatePassword(std::string_view text);
    // Without leading and trailing spaces and tabs; line breaks stay.
    static std::string getStringOfNoKongGe(std::string_view text);

    // "image.jpg" in Documents: the picture a screen shares of itself, always a JPEG.
    static std::filesystem::path GetScrrenPath();
    // False when nothing was removed.
    static bool removeItemAtPath(const std::filesystem::path& path);
    // The picture redrawn at exactly `size` (points) at scale 1; the same picture when it is
    // narrower or lower than `size`; null for null or an empty size.
    static std::shared_ptr<gfx::Image> imageWithImageScaledToSize(const std::shared_ptr<gfx::Image>& image,
                                                                  gfx::Size size);
    // Creates Library/Caches/<name> with intermediate folders. `name` may hold "/"-separated
    // folders but never leaves Caches: an empty, ".", ".." or absolute part refuses it. True
    // when the folder is there afterwards.
    static bool createDir(std::string_view name);

    // Shows an alert titled "提示" with `message` and the single button "确定"; nothing happens
    // when it is dismissed. Main thread.
    static void alerViewTip(std::string_view message);
    // Does nothing; kept because screens still name it.
    static void showTips(std::string_view message);

    // {"json": "sec-..."}: the parameters written as compact JSON and enciphered.
    static fnd::Value desEncryptionParma(const fnd::Value& parameters);
    // The whole request envelope for `method` with the parameters enciphered.
    static fnd::Value setRequestBodyWithMethod(const fnd::Value& parameters, std::string_view method);
    // A new block client on the service root (JSON serializer and headers, 20 s).
    static std::shared_ptr<net::HttpClient> newOperationManager();

    // A new navigation controller with `controller` as its root, its bar (translucent) in the
    // current skin; skin "3" also turns the status-bar text dark. Main thread.
    static std::shared_ptr<ui::NavigationController> navigationControllerForViewController(
        std::shared_ptr<ui::ViewController> controller);
    // The action-button colour of the stored skin read as an integer; skin "1"'s for any number
    // but 1 to 4.
    static gfx::Color getBtnColor();

    // Blocks the calling thread while the picture at `url` (http or https) loads; null on any
    // failure or when the bytes are no picture.
    std::shared_ptr<gfx::Image> getImageFromURL(const std::string& url) const;
};
