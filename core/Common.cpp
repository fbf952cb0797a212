/*
 * Static helpers that most often wrap one platform service: stored preferences, package resources,
 * code-to-name tables, dates, passwords, pictures, folders and request bodies. Package lists are
 * read through packagePropertyList(), which caches them for the life of the process and returns
 * references; getPlistData() and getPlistDictionary() filter them by kind, and the look-ups walk
 * the result. A look-up that finds nothing answers with an empty text or a null value instead of
 * failing. The preference setters each call synchronize() right after storing.
 */
#include "core/Common.h"

#include "core/Skin.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"
#include "platform/net/DataLoader.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "service/CommonReques.h"
#include "service/RequestEnvelope.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

fnd::UserDefaults& defaults()
{
    return fnd::UserDefaults::standard();
}

// A file that cannot be read and one that does not parse both give a null value, which callers
// then treat as neither array nor dictionary.
fnd::Value readPackagePropertyList(const std::filesystem::path& path)
{
    auto bytes = fnd::FileManager::defaultManager().contents(path);
    if (!bytes)
        return nullptr;
    auto value = fnd::readPropertyList(*bytes);
    return value ? std::move(*value) : fnd::Value();
}

// The package does not change while the program runs, so each list is read once and shared.
// Tests lay new packages all the same: a list serves while the package's files are unchanged,
// and where they cannot be watched, while its file keeps its size and time.
// Values are never freed, so a reference handed out stays valid on any thread.
const fnd::Value& packagePropertyList(std::string_view name)
{
    static const auto& none = *new const fnd::Value();
    auto found = fnd::Bundle::main().resource(name, "plist");
    if (!found)
        return none;
    struct Read {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        fnd::Value value;
    };
    struct Reads {
        // Readings of one file, oldest first; the last one is current. Older ones stay because
        // references to them may still be in use, and the unique_ptr keeps each at its address
        // when the vector grows.
        std::vector<std::unique_ptr<const Read>> all;
        // The package version the last read was found current at.
        std::optional<std::uint64_t> version;
    };
    // Read from worker queues too, which may still run at exit: never destroyed.
    static auto& mutex = *new std::mutex;
    static auto& lists = *new std::map<std::string, Reads, std::less<>>;
    // The short way: when the package reports a version and the list was last found current at
    // that same version, it is served without touching the file.
    if (found->version) {
        std::lock_guard lock(mutex);
        if (auto it = lists.find(found->path->native()); it != lists.end() && it->second.version == found->version)
            return it->second.all.back()->value;
    }
    // Size and time are taken before the contents are read. If the file changes in between, the
    // stored pair is already out of date and the next comparison reads the file again.
    std::error_code error;
    const auto size = std::filesystem::file_size(*found->path, error);
    const auto time = error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(*found->path, error);
    // A file that cannot be examined gives the null value for this call and leaves the readings
    // kept so far as they are.
    if (error)
        return none;
    // Held during the read as well, so two threads that ask for the same new list do not both load
    // it.
    std::lock_guard lock(mutex);
    auto& reads = lists[found->path->native()];
    if (reads.all.empty() || reads.all.back()->size != size || reads.all.back()->time != time)
        reads.all.push_back(std::make_unique<const Read>(Read { size, time, readPackagePropertyList(*found->path) }));
    // Noted even when nothing had to be read again, so that the next call at this version takes
    // the short way above.
    reads.version = found->version;
    return reads.all.back()->value;
}

// The member as text only when it is text: a code stored as a number matches no code.
const std::string* textMember(const fnd::Value& value, std::string_view key)
{
    const fnd::Value* found = fnd::member(value, key);
    // The pointer leads into `value` itself and is good only as long as that value lives
    // unchanged.
    return found && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

bool textMemberEquals(const fnd::Value& value, std::string_view key, std::string_view text)
{
    const std::string* found = textMember(value, key);
    return found && *found == text;
}

// The name member of the first row of the package list whose code member is `code`.
std::string nameByCode(std::string_view listName, std::string_view codeKey, std::string_view nameKey,
                       std::string_view code)
{
    const fnd::Value& list = Common::getPlistData(listName);
    if (!list.is_array())
        return {};
    for (const auto& row : list) {
        if (textMemberEquals(row, codeKey, code)) {
            const fnd::Value* name = fnd::member(row, nameKey);
            // The first row with the code ends the search even when it has no name; later rows
            // with the same code are not tried.
            return name ? fnd::stringValue(*name) : std::string();
        }
    }
    return {};
}

// All of them lie in the Basic Multilingual Plane, so one UTF-16 unit is one character.
constexpr std::u16string_view kPasswordSymbols = u"\\!@#$%^&*()-_+=[]{};':,./<>?|~\u00A5\u20AC\u00A3\u2022`\"";
static_assert(kPasswordSymbols.size() == 36);

// Digit, Letter and Symbol are used as indexes 0 to 2 into `seen` in validatePassword(), so they
// must stay first and Other must stay outside them.
enum class PasswordKind { Digit, Letter, Symbol, Other };

// Only ASCII digits and letters count as such: an accented letter or a full-width digit is Other,
// which refuses the whole password.
PasswordKind passwordKind(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return PasswordKind::Digit;
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'))
        return PasswordKind::Letter;
    if (kPasswordSymbols.find(unit) != std::u16string_view::npos)
        return PasswordKind::Symbol;
    return PasswordKind::Other;
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void Common::setStringToUserDefaultsWithKey(std::string_view text, std::string_view key)
{
    defaults().setString(key, text);
    defaults().synchronize();
}

std::optional<std::string> Common::stringFromUserDefaults(std::string_view key)
{
    // An absent key stays distinguishable here. The readers for flags and numbers return bare
    // values, so with them it cannot be told from a stored one.
    return defaults().optionalStringForKey(key);
}

void Common::setBoolToUserDefaultsWithKey(bool flag, std::string_view key)
{
    defaults().setBool(key, flag);
    defaults().synchronize();
}

bool Common::boolFromUserDefaults(std::string_view key)
{
    return defaults().boolForKey(key);
}

void Common::setInterToUserDefaultsWithKey(long long value, std::string_view key)
{
    defaults().setInteger(key, value);
    defaults().synchronize();
}

long long Common::integerFromUserDefaults(std::string_view key)
{
    return defaults().integerForKey(key);
}

void Common::setFloatToUserDefaultsWithKey(float value, std::string_view key)
{
    // Widening to double and narrowing again in floatFromUserDefaults() loses nothing. Read
    // through doubleFromUserDefaults(), however, a stored 0.1f shows as about 0.1000000015.
    defaults().setDouble(key, value);
    defaults().synchronize();
}

float Common::floatFromUserDefaults(std::string_view key)
{
    return static_cast<float>(defaults().doubleForKey(key));
}

void Common::setDoubleToUserDefaultsWithKey(double value, std::string_view key)
{
    defaults().setDouble(key, value);
    defaults().synchronize();
}

double Common::doubleFromUserDefaults(std::string_view key)
{
    return defaults().doubleForKey(key);
}

void Common::setObjectToUserDefaultsWithKey(fnd::Value object, std::string_view key)
{
    defaults().setObject(key, std::move(object));
    defaults().synchronize();
}

fnd::Value Common::objectFromUserDefaults(std::string_view key)
{
    auto object = defaults().objectForKey(key);
    return object ? std::move(*object) : fnd::Value();
}

void Common::removeAnyFromUserDefaults(std::string_view key)
{
    defaults().removeObjectForKey(key);
}

fnd::Value Common::jsonValue(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return nullptr;
    auto value = fnd::parseJson(*text);
    // Only an object or an array passes. A bare 5 or "text" is valid JSON too, but comes back as
    // null just like text that does not parse.
    if (!value || !(value->is_object() || value->is_array()))
        return nullptr;
    return std::move(*value);
}

std::optional<std::string> Common::jsonString(const fnd::Value& object)
{
    // Without this a null value would be written out as the text "null".
    if (object.is_null())
        return std::nullopt;
    return fnd::jsonText(object);
}

std::shared_ptr<gfx::Image> Common::fileLoadPNGWithName(std::string_view name)
{
    auto image = packagePicture(name);
    return image ? std::make_shared<gfx::Image>(std::move(*image)) : nullptr;
}

std::optional<gfx::Image> Common::packagePicture(std::string_view name)
{
    auto found = fnd::Bundle::main().resource(name, "png");
    if (!found)
        return std::nullopt;
    auto& cache = gfx::ImageCache::shared();
    return found->version ? cache.imageFromPackageFile(*found->path, *found->version) : cache.imageFromFile(*found->path);
}

std::optional<gfx::Image> Common::packagePictureFile(std::string_view fileName)
{
    // Split at the last dot, so "icon.big.png" is the resource "icon.big" of type "png". A name
    // without a dot gives no picture. Unlike packagePicture(), this loads the file itself and does
    // not go through the shared cache.
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    auto path = fnd::Bundle::main().pathForResource(fileName.substr(0, dot), fileName.substr(dot + 1));
    return path ? gfx::Image::fromFile(*path) : std::nullopt;
}

const fnd::Value& Common::getPlistData(std::string_view name)
{
    // Handed out by reference, also to worker queues that may still run at exit: never destroyed.
    static const auto& none = *new const fnd::Value();
    const fnd::Value& list = packagePropertyList(name);
    // A list stored as a dictionary reads as null here, the same as a missing one, so one
    // is_array() test covers both for the caller.
    return list.is_array() ? list : none;
}

const fnd::Value& Common::getPlistDictionary(std::string_view name)
{
    // As above.
    static const auto& none = *new const fnd::Value();
    const fnd::Value& dictionary = packagePropertyList(name);
    return dictionary.is_object() ? dictionary : none;
}

const fnd::Value& Common::getCityList()
{
    return getPlistData("CityCode");
}

// Goes through the provinces in file order, testing each one's own code before those of its
// cities; the first match wins. For city "B" of province "A", showType 1 gives "B" and any other
// value gives "AB". A province's code gives its name whatever showType is.
std::string Common::getCityNameByCodeShowType(std::string_view code, int showType)
{
    const fnd::Value& provinces = getCityList();
    if (!provinces.is_array())
        return {};
    for (const auto& province : provinces) {
        const std::string* provinceName = textMember(province, "cityName");
        if (textMemberEquals(province, "cityCode", code))
            return provinceName ? *provinceName : std::string();
        const fnd::Value* cities = fnd::member(province, "cityList");
        // A province without cities is no error: its own code has been tested above, so the search
        // moves on to the next.
        if (!cities || !cities->is_array())
            continue;
        for (const auto& city : *cities) {
            if (!textMemberEquals(city, "cityCode", code))
                continue;
            const std::string* cityName = textMember(city, "cityName");
            std::string name = cityName ? *cityName : std::string();
            if (showType == 1)
                return name;
            return (provinceName ? *provinceName : std::string()) + name;
        }
    }
    return {};
}

// Compares province names only, so the name of a city finds nothing. The result is a copy of the
// whole row, its city list included.
fnd::Value Common::getCityItembyName(std::string_view name)
{
    const fnd::Value& provinces = getCityList();
    if (!provinces.is_array())
        return nullptr;
    for (const auto& province : provinces) {
        if (textMemberEquals(province, "cityName", name))
            return province;
    }
    return nullptr;
}

std::string Common::getItemByCodeWithType(std::string_view code, std::string_view type)
{
    return getItemByCodeInList(code, getPlistData(type));
}

// Here the code is the key of a member and not its value: in the rows {"1": "A"} and {"2": "B"},
// code "2" gives "B". The first row that has the key decides.
std::string Common::getItemByCodeInList(std::string_view code, const fnd::Value& list)
{
    if (!list.is_array())
        return {};
    for (const auto& entry : list) {
        if (const fnd::Value* name = fnd::member(entry, code))
            return fnd::stringValue(*name);
    }
    return {};
}

std::string Common::getCodeNameWithKey(std::string_view listName, std::string_view key)
{
    // Expects a single dictionary from key to name, where getItemByCodeWithType() searches an
    // array of rows.
    const fnd::Value& dictionary = packagePropertyList(listName);
    const fnd::Value* name = fnd::member(dictionary, key);
    return name ? fnd::stringValue(*name) : std::string();
}

std::string Common::getGraduateNameByCode(std::string_view code)
{
    return nameByCode("Degree", "key", "value", code);
}

std::string Common::getUniversityNameByCode(std::string_view code)
{
    return nameByCode("University", "universityId", "universityName", code);
}

std::string Common::getMajorNameByCode(std::string_view code)
{
    return nameByCode("major", "majorId", "majorName", code);
}

std::string Common::getAppVersion()
{
    // This key holds the build number; the version shown to users goes under
    // CFBundleShortVersionString.
    return fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
}

// Gives each account its own history, while everyone signed out shares one: user id 42 uses
// "jobHistory_42". The key has to be asked for again after a sign-in or sign-out.
std::string Common::getJobHistoryKey()
{
    auto session = UserDataManager::sharedUserDataManager();
    if (!session->isLogin())
        return "jobHistory";
    return "jobHistory_" + session->getUserId().value_or(std::string());
}

// A 0 stands for a missing bound. So 0 and 5000 give "5000元以下/月", 3000 and 0 give "3000元以上/月",
// 3000 and 5000 give "3000-5000元/月", and two zeros give "面议".
std::string Common::getSalaryDescAnd(int minimum, int maximum)
{
    if (minimum == 0 && maximum == 0)
        return "面议";
    if (minimum == 0)
        return std::to_string(maximum) + "元以下/月";
    if (maximum == 0)
        return std::to_string(minimum) + "元以上/月";
    return std::to_string(minimum) + "-" + std::to_string(maximum) + "元/月";
}

std::optional<std::string> Common::formatDate(std::string_view text)
{
    auto date = fnd::DateFormatter::shared("yyyy-MM-dd").dateFromString(text);
    if (!date)
        return std::nullopt;
    // The day is read but dropped; only year and month appear in the result.
    return fnd::DateFormatter::shared("yyyy年MM月").stringFromDate(*date);
}

std::optional<std::string> Common::readResumeDate(std::string_view text)
{
    const auto fourDigits = [](std::string_view year) {
        return year.size() == 4 && std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A year alone is returned unchanged, since it has no month to format. Lengths are in bytes
    // and "年" takes three of them in UTF-8, so its own size is subtracted rather than 1.
    if (text.ends_with("年") && fourDigits(text.substr(0, text.size() - std::string_view("年").size())))
        return std::string(text);
    // Only four-digit years: the formatter alone would take "13-05" as the year 13.
    if (text.size() < 5 || !fourDigits(text.substr(0, 4)))
        return std::nullopt;
    // The first pattern that reads the text decides. The last one is also the output form, so a
    // text this method has already formatted can be given to it again.
    for (const char* pattern : { "yyyy-MM-dd", "yyyy-MM", "yyyy年MM月" }) {
        if (auto date = fnd::DateFormatter::shared(pattern).dateFromString(text))
            return fnd::DateFormatter::shared("yyyy年MM月").stringFromDate(*date);
    }
    return std::nullopt;
}

bool Common::validatePassword(std::string_view text)
{
    // Invalid UTF-8 reads as U+FFFD, which no kind admits.
    std::u16string units = fnd::toUtf16(text);
    // Counted in UTF-16 units, which equals characters here because every character allowed below
    // takes one unit.
    if (units.size() < 6 || units.size() > 16)
        return false;
    bool seen[3] = {};
    for (char16_t unit : units) {
        PasswordKind kind = passwordKind(unit);
        // A single character outside the three kinds, a space for instance, refuses the password
        // however varied the rest is.
        if (kind == PasswordKind::Other)
            return false;
        seen[static_cast<int>(kind)] = true;
    }
    // Each flag adds 0 or 1, so at least two kinds are needed: "abc123" passes, while "abcdef" and
    // "123456" do not.
    return seen[0] + seen[1] + seen[2] >= 2;
}

// Trims the two ends only: "  a b\t" becomes "a b". Line ends are not trimmed. Working by bytes
// cannot cut a character, as no byte of a multi-byte UTF-8 character equals a space or a tab.
std::string Common::getStringOfNoKongGe(std::string_view text)
{
    while (!text.empty() && isSpaceOrTab(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpaceOrTab(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::filesystem::path Common::GetScrrenPath()
{
    return fnd::Sandbox::documents() / "image.jpg";
}

bool Common::removeItemAtPath(const std::filesystem::path& path)
{
    return fnd::FileManager::defaultManager().removeItem(path);
}

std::shared_ptr<gfx::Image> Common::imageWithImageScaledToSize(const std::shared_ptr<gfx::Image>& image,
                                                               gfx::Size size)
{
    if (!image || size.isEmpty())
        return nullptr;
    gfx::Size current = image->size();
    // Only ever shrinks. For a wanted 50 by 50, an image of 100 by 40 comes back as the same
    // object because 40 is below 50, while one of 100 by 80 is resized to 50 by 50 without keeping
    // its proportions.
    if (current.width < size.width || current.height < size.height)
        return image;
    return std::make_shared<gfx::Image>(image->stretched(size, 1));
}

bool Common::createDir(std::string_view name)
{
    std::filesystem::path folder = fnd::Sandbox::caches();
    for (const std::string& part : fnd::split(name, "/")) {
        // The path is built part by part under the caches folder, and a part that childPath()
        // refuses ends the call before anything is made on disk.
        auto child = fnd::childPath(folder, part);
        if (!child)
            return false;
        folder = std::move(*child);
    }
    auto& files = fnd::FileManager::defaultManager();
    // A folder that already exists counts as success, so callers may ask for it each time before
    // they use it.
    if (files.isDirectory(folder))
        return true;
    return files.createDirectory(folder, true);
}

std::shared_ptr<gfx::Image> Common::getImageFromURL(const std::string& url) const
{
    // The bytes are returned directly, so the calling thread waits for the whole transfer; on the
    // main thread that would hold up the interface.
    auto bytes = net::DataLoader::load(url);
    if (!bytes)
        return nullptr;
    auto image = gfx::Image::decode(*bytes);
    return image ? std::make_shared<gfx::Image>(std::move(*image)) : nullptr;
}

void Common::alerViewTip(std::string_view message)
{
    ui::AlertView::create("提示", std::string(message), {}, std::string("确定"))->show();
}

void Common::showTips(std::string_view)
{
}

fnd::Value Common::desEncryptionParma(const fnd::Value& parameters)
{
    return RequestEnvelope::encipheredParameter(parameters);
}

fnd::Value Common::setRequestBodyWithMethod(const fnd::Value& parameters, std::string_view method)
{
    // The parameters are enciphered first, and the result is then wrapped together with the method
    // name, which is passed to envelope() as given.
    return RequestEnvelope::envelope(method, desEncryptionParma(parameters));
}

std::shared_ptr<net::HttpClient> Common::newOperationManager()
{
    return CommonReques::newOperationManager();
}

std::shared_ptr<ui::NavigationController> Common::navigationControllerForViewController(
    std::shared_ptr<ui::ViewController> controller)
{
    auto navigation = ui::NavigationController::create(std::move(controller));
    const auto& bar = navigation->navigationBar();
    bar->setTranslucent(true);
    const SkinPalette& palette = Skin::currentPalette();
    Skin::styleNavigationBar(*bar, palette);
    // The status bar style belongs to the whole application. It is set only for a palette whose
    // bar text is not white; otherwise the present style stays.
    if (!palette.barTextIsWhite)
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
    return navigation;
}

gfx::Color Common::getBtnColor()
{
    const fnd::Value record = objectFromUserDefaults(UserDataManager::kUserDataKey);
    // A missing record, or one without "skin", counts as skin 0. The contains() test has to come
    // first, because reading an absent key from a constant value is not allowed.
    const long long skin = record.is_object() && record.contains("skin") ? fnd::intValue(record["skin"]) : 0;
    return Skin::paletteForNumber(skin).actionButton;
}
