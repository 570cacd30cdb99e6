/*
 * Turns text, files and byte buffers into MD5 hex strings, answers network and screen questions,
 * counts days between dates and shortens large numbers for display. The digest functions share one
 * path: the bytes go through Md5, and Md5Hex prints the result whole or in part. The state kept
 * between calls is one host pointer, which SetHost must fill before NetAvailable can report a
 * connection, and a height that HomeHeight keeps from its first call. The name tables at the end
 * serve the random pick in the header.
 */
#include "services/Util.h"

#include "engine/base/Md5.h"
#include "engine/ui/Screen.h"
#include "platform/HostFacilities.h"
#include "services/TimeUtil.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pv {
namespace {

// Borrowed, not owned: nothing here deletes it, so the host has to outlive its use or be replaced
// with null through SetHost.
HostFacilities* g_host = nullptr;

// `value / unit` cut to one decimal, in its shortest form: 1.0 -> "1", 1.55 -> "1.5".
std::string OneDecimal(std::int64_t value, std::int64_t unit) {
    // Integer division by a tenth of the unit does the cutting: 1550 with unit 1000 gives 15
    // tenths, so whole is 1 and rest is 5. The unit must be at least 10, or the divisor becomes
    // zero.
    const std::int64_t tenths = value / (unit / 10);
    const std::int64_t whole = tenths / 10;
    const std::int64_t rest = tenths % 10;
    // A remainder takes the sign of the dividend, so the minus is dropped from the decimal: -1550
    // gives "-1.5", not "-1.-5".
    return rest == 0 ? std::to_string(whole)
                     : std::to_string(whole) + "." + std::to_string(rest < 0 ? -rest : rest);
}

} // namespace

void Util::SetHost(HostFacilities* host) {
    g_host = host;
}

HostFacilities* Util::Host() {
    return g_host;
}

std::string Util::Get16Md5Str(std::string_view ConvertString) {
    // Eight bytes at two digits each make the 16 characters; apart from letter case they equal
    // characters 8 to 23, counted from 0, of md5 for the same text.
    return Md5Hex(Md5(ConvertString), true, 4, 8);
}

std::string Util::md5(std::string_view source) {
    return Md5Hex(Md5(source));
}

std::string Util::md5file(const std::filesystem::path& file) {
    try {
        // Binary mode stops line-ending translation, so the digest covers the bytes exactly as
        // stored.
        std::ifstream in(file, std::ios::binary);
        // Caught by the handler below, which appends the path; that is why the text ends in a
        // colon and a space.
        if (!in) throw std::runtime_error("the file cannot be opened: ");
        // Holds the whole file in memory. The extra parentheses keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error("the file cannot be read: ");
        return Md5Hex(Md5(bytes));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("md5file() fail, error:") + e.what() + file.string());
    }
}

std::string Util::md5byte(const std::vector<std::uint8_t>& bytes) {
    try {
        // The view covers the vector's own memory, so nothing is copied for it, and equal bytes
        // give the same digest as md5.
        return Md5Hex(Md5(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("GetMD5Hash() fail,error:") + e.what());
    }
}

bool Util::NetAvailable() {
    return g_host && g_host->Reachability() != NetworkReachability::NotReachable;
}

const std::array<const char*, 9> Util::IOSBangScreenList{"iPhone10,3", "iPhone10,6", "iPhone11,8",
                                                         "iPhone11,2", "iPhone11,4", "iPhone11,6",
                                                         "iPhone12,1", "iPhone12,3", "iPhone12,5"};

float Util::HomeHeight() {
    // Initialised once, so a later change of screen size is not picked up; the first call must
    // come after Screen knows its real height. A height of 2000 gives about 84.
    static const float height = Screen::Height() * HomeRatioPortrait;
    return height;
}

int Util::GetDifferenceDay(std::string_view dateString) {
    const auto date = TimeUtil::Parse(dateString);
    if (!date) return 0;
    // Compares calendar dates, not elapsed hours: 2026-12-25 read at any time on 2026-12-27 UTC
    // gives 2, and a future date gives a negative count. UtcNow includes the clock offset.
    return TimeUtil::DateDiff(*date, TimeUtil::UtcNow());
}

int Util::GetDifferenceDay(DateTime d1, DateTime d2) {
    // Counts full 24-hour spans, unlike the text overload: 23:00 to 01:00 the next day is 0 here.
    // A gap of 36 hours gives 1, or -1 when d1 is the earlier.
    return static_cast<int>((d1.Ticks() - d2.Ticks()) / DateTime::kTicksPerDay);
}

std::string Util::GetNumKMStr(std::int64_t Num) {
    // Negative numbers also leave here as plain digits, so OneDecimal only sees values of at least
    // one unit.
    if (Num < 1000) return std::to_string(Num);
    if (Num < 1'000'000) return OneDecimal(Num, 1000) + "k";
    // The largest suffix, so the whole part keeps growing: 2500000000 becomes "2500m".
    return OneDecimal(Num, 1'000'000) + "m";
}

// The size is fixed in the header and must change with the list: spare slots would be null
// pointers that the name pick could draw. Order matters too, since a replayed draw selects by
// index.
const std::array<const char*, 147> Util::AllBoyName{
    "Aaron",   "Abel",     "Adam",      "Alva",    "Alan",    "Albert", "Alex",    "Alfred",  "Andrew",
    "Andy",    "Angus",    "Anthony",   "Arnold",  "Arthur",  "Austin", "Barry",   "Ben",     "Benjamin",
    "Bernard", "Bill",     "Bob",       "Brandon", "Brian",   "Bruce",  "Bryan",   "Carl",    "Charles",
    "Chris",   "Clark",    "Colin",     "Craig",   "Dale",    "Daniel", "David",   "Dean",    "Dennis",
    "Derek",   "Donald",   "Douglas",   "Dylan",   "Edgar",   "Edward", "Eric",    "Ethan",   "Eugene",
    "Evan",    "Felix",    "Frank",     "Fred",    "Gary",    "George", "Gerald",  "Gordon",  "Graham",
    "Grant",   "Greg",     "Harold",    "Harry",   "Henry",   "Howard", "Hugh",    "Ian",     "Isaac",
    "Jack",    "Jacob",    "Jake",      "James",   "Jason",   "Jeff",   "Jeremy",  "Jerry",   "Jesse",
    "Joe",     "John",     "Jonathan",  "Joseph",  "Joshua",  "Justin", "Keith",   "Kevin",   "Kyle",
    "Larry",   "Leo",      "Leonard",   "Lewis",   "Liam",    "Lloyd",  "Logan",   "Louis",   "Lucas",
    "Luke",    "Marcus",   "Mark",      "Martin",  "Matthew", "Max",    "Michael", "Mike",    "Nathan",
    "Neil",    "Nicholas", "Noah",      "Norman",  "Oliver",  "Oscar",  "Owen",    "Patrick", "Paul",
    "Peter",   "Philip",   "Ralph",     "Raymond", "Richard", "Robert", "Roger",   "Ronald",  "Ross",
    "Roy",     "Russell",  "Ryan",      "Samuel",  "Scott",   "Sean",   "Simon",   "Stanley", "Stephen",
    "Steven",  "Stuart",   "Terry",     "Thomas",  "Timothy", "Toby",   "Tom",     "Tony",    "Travis",
    "Trevor",  "Tyler",    "Victor",    "Vincent", "Walter",  "Warren", "Wayne",   "William", "Zachary",
    "Calvin",  "Elliot",   "Frederick",
};

const std::array<const char*, 242> Util::AllGirlName{
    "Abby",      "Ada",       "Ailsa",    "Aimee",     "Alice",     "Alison",    "Amanda",    "Amber",
    "Amelia",    "Amy",       "Andrea",   "Angela",    "Anna",      "Anne",      "Annie",     "April",
    "Ava",       "Barbara",   "Beatrice", "Becky",     "Belinda",   "Bella",     "Beth",      "Betty",
    "Beverly",   "Bonnie",    "Brenda",   "Bridget",   "Brittany",  "Brooke",    "Camilla",   "Carla",
    "Carmen",    "Carol",     "Caroline", "Carrie",    "Cassandra", "Catherine", "Cecilia",   "Celia",
    "Charlotte", "Chelsea",   "Chloe",    "Christina", "Christine", "Cindy",     "Claire",    "Clara",
    "Claudia",   "Cora",      "Courtney", "Crystal",   "Daisy",     "Dana",      "Daphne",    "Dawn",
    "Debbie",    "Deborah",   "Denise",   "Diana",     "Diane",     "Donna",     "Dora",      "Doris",
    "Dorothy",   "Edith",     "Eileen",   "Elaine",    "Eleanor",   "Elena",     "Eliza",     "Elizabeth",
    "Ella",      "Ellen",     "Ellie",    "Eloise",    "Elsa",      "Elsie",     "Emily",     "Emma",
    "Erica",     "Erin",      "Esther",   "Eva",       "Evelyn",    "Faith",     "Felicity",  "Fiona",
    "Flora",     "Florence",  "Frances",  "Gabriella", "Gail",      "Gemma",     "Georgia",   "Gillian",
    "Gina",      "Gloria",    "Grace",    "Gwen",      "Hannah",    "Harriet",   "Hazel",     "Heather",
    "Heidi",     "Helen",     "Helena",   "Holly",     "Hope",      "Ida",       "Imogen",    "Irene",
    "Iris",      "Isabel",    "Isabella", "Ivy",       "Jackie",    "Jade",      "Jane",      "Janet",
    "Janice",    "Jasmine",   "Jean",     "Jennifer",  "Jenny",     "Jessica",   "Jill",      "Joan",
    "Joanna",    "Josephine", "Joy",      "Joyce",     "Judith",    "Judy",      "Julia",     "Julie",
    "June",      "Karen",     "Kate",     "Katherine", "Kathleen",  "Katie",     "Kay",       "Kelly",
    "Kim",       "Kimberly",  "Laura",    "Lauren",    "Leah",      "Lena",      "Leslie",    "Lily",
    "Linda",     "Lisa",      "Lois",     "Lorna",     "Louise",    "Lucia",     "Lucy",      "Lydia",
    "Lynn",      "Mabel",     "Madeline", "Maggie",    "Mandy",     "Margaret",  "Maria",     "Marian",
    "Marie",     "Marilyn",   "Martha",   "Mary",      "Matilda",   "Maureen",   "Megan",     "Melanie",
    "Melissa",   "Mia",       "Michelle", "Millie",    "Miranda",   "Molly",     "Monica",    "Nancy",
    "Naomi",     "Natalie",   "Nicole",   "Nina",      "Nora",      "Norma",     "Olive",     "Olivia",
    "Pamela",    "Patricia",  "Paula",    "Pauline",   "Pearl",     "Peggy",     "Penelope",  "Phoebe",
    "Polly",     "Rachel",    "Rebecca",  "Rita",      "Rosa",      "Rose",      "Rosemary",  "Ruby",
    "Ruth",      "Sabrina",   "Sally",    "Samantha",  "Sandra",    "Sara",      "Sarah",     "Scarlett",
    "Sharon",    "Sheila",    "Shirley",  "Sophia",    "Sophie",    "Stella",    "Stephanie", "Susan",
    "Sylvia",    "Teresa",    "Tiffany",  "Tina",      "Tracy",     "Ursula",    "Valerie",   "Vanessa",
    "Vera",      "Veronica",  "Victoria", "Violet",    "Virginia",  "Vivian",    "Wendy",     "Whitney",
    "Yvonne",    "Zoe",
};

} // namespace pv
