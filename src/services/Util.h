#pragma once
// Small helpers shared across the game: list shuffles, digests, device facts, name lists and
// number texts. The random source of the list helpers is a parameter so tests and the scripted
// driver can replay a deal; anything with `int Range(int minInclusive, int maxExclusive)` serves,
// the game passes its shared `Random`.
//
//     Util::Get16Md5Str(host.DeviceUniqueId());   // the analytics user id
//     Util::GetNumKMStr(1550);                    // "1.5k"

#include "engine/base/DateTime.h"
#include "engine/base/Random.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace pv {

class HostFacilities;

class Util {
public:
    // The host the device facts come from (NetAvailable, and NativeUtil's links); set once by the
    // composition root, null in tests that do not need it.
    static void SetHost(HostFacilities* host);
    static HostFacilities* Host();

    // Bytes 4 to 11 of the MD5 digest of the text, as 16 upper-case hexadecimal digits.
    static std::string Get16Md5Str(std::string_view ConvertString);
    // The whole digest as 32 lower-case hexadecimal digits.
    static std::string md5(std::string_view source);
    // Throws std::runtime_error "md5file() fail, error:<cause><file>" when the file cannot be read.
    static std::string md5file(const std::filesystem::path& file);
    // Throws std::runtime_error "GetMD5Hash() fail,error:<cause>".
    static std::string md5byte(const std::vector<std::uint8_t>& bytes);

    // Plain copies of trivially copyable values; Deserialize answers none when the size is wrong.
    template <class T> static std::vector<std::uint8_t> Serialize(const T& obj) {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values are serialized");
        std::vector<std::uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &obj, sizeof(T));
        return bytes;
    }
    template <class T> static std::optional<T> Deserialize(const std::vector<std::uint8_t>& bytes) {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values are serialized");
        if (bytes.size() != sizeof(T)) return std::nullopt;
        T obj;
        std::memcpy(&obj, bytes.data(), sizeof(T));
        return obj;
    }

    // Whether the device reports any network; false without a host.
    static bool NetAvailable();

    // Notch facts kept for the layouts of other devices; this game runs nowhere that has one.
    static bool IsBangScreen() { return false; }
    static const std::array<const char*, 9> IOSBangScreenList;
    static constexpr float BangRatioPortrait = 0.0542f;
    static constexpr float HomeRatioPortrait = 0.042f;
    static constexpr int BangHeight = 82;
    // The screen's height times HomeRatioPortrait, taken the first time it is asked for.
    static float HomeHeight();

    // Whole days from the parsed date to today's UTC date (positive for a past date); 0 when the
    // text does not parse.
    static int GetDifferenceDay(std::string_view dateString);
    // Whole days of d1 - d2, cut toward zero.
    static int GetDifferenceDay(DateTime d1, DateTime d2);

    // A first name drawn from the boys' or the girls' list.
    template <class Source = Random>
    static std::string GetDifferentEnemyName(bool IsBoy, Source& random = Random::Shared()) {
        if (IsBoy)
            return AllBoyName[static_cast<std::size_t>(random.Range(0, static_cast<int>(AllBoyName.size())))];
        return AllGirlName[static_cast<std::size_t>(random.Range(0, static_cast<int>(AllGirlName.size())))];
    }
    static const std::array<const char*, 147> AllBoyName;
    static const std::array<const char*, 242> AllGirlName;

    // 999 -> "999", 1550 -> "1.5k", 999999 -> "999.9k", 2345678 -> "2.3m": cut, not rounded.
    static std::string GetNumKMStr(std::int64_t Num);

    // Shuffles in place with exactly one draw per element: position n-1-i is swapped with a
    // position drawn from the whole list, for i = 0 .. n-1. Deals, entry directions and the
    // shuffle prop all rely on this exact sequence of draws for repeatable games.
    template <class List, class Source = Random>
    static void Reshuffle(List& list, Source& random = Random::Shared()) {
        using std::swap;
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) {
            const int r = random.Range(0, n);
            swap(list[static_cast<std::size_t>(r)], list[static_cast<std::size_t>(n - 1 - i)]);
        }
    }

    // `count` distinct elements in the order their indices were drawn (repeated draws are
    // skipped); the whole list, unchanged, when it holds fewer than `count`.
    template <class T, class Source = Random>
    static std::vector<T> GetRandomList(const std::vector<T>& paramList, int count,
                                        Source& random = Random::Shared()) {
        if (paramList.size() < static_cast<std::size_t>(count < 0 ? 0 : count)) return paramList;
        const int n = static_cast<int>(paramList.size());
        std::vector<bool> drawn(paramList.size(), false);
        std::vector<T> result;
        result.reserve(static_cast<std::size_t>(count < 0 ? 0 : count));
        while (static_cast<int>(result.size()) < count) {
            const auto index = static_cast<std::size_t>(random.Range(0, n));
            if (drawn[index]) continue;
            drawn[index] = true;
            result.push_back(paramList[index]);
        }
        return result;
    }
};

} // namespace pv
