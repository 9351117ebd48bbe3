// Fuzz target: the chosen path's classification and the campaign reading of
// the platform game.
//
// Input layout:
//   byte 0        flags; bit 0 set: the chosen file does not exist
//   then          the chosen file's name, up to the first '\n' (a NUL or
//                 '/' in it becomes '_'); it is put in a private folder and
//                 cut so that the whole path fits filename's 149 characters
//   the rest      the campaign file's contents
// The path is classified as the start-up does; a campaign is then read on
// as the wins of its levels would read it, up to "-end", to its last word or
// to a word too long for filename. Every result and every word read is
// checked against the input's own words.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "startup.h"
#include "world.h"

#include "fuzz_check.h"

namespace {

char folder[64];

void remove_folder() {
    rmdir(folder);
}

bool has(const std::string &s, const char *pattern) {
    return strstr(s.c_str(), pattern) != nullptr;
}

// The words of a campaign as the stream reader sees them: runs of bytes
// that are not white space; a word names only its part before a NUL.
std::vector<std::string> words_of(const uint8_t *p, size_t n) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < n) {
        while (i < n && isspace(p[i])) {
            i++;
        }
        if (i == n) {
            break;
        }
        size_t start = i;
        while (i < n && !isspace(p[i])) {
            i++;
        }
        std::string word(reinterpret_cast<const char *>(p + start), i - start);
        words.push_back(word.substr(0, strlen(word.c_str())));
    }
    return words;
}

bool fits(const std::string &word) {
    return word.size() < sizeof(filename);
}

void write_file(const std::string &path, const uint8_t *p, size_t n) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(p, 1, n, f) != n || fclose(f) != 0) {
        fail("the campaign file cannot be written");
    }
}

// The substring test agrees with the library's on the path and on a word.
void check_substring(const std::string &s, const std::string &pattern) {
    int want = strstr(s.c_str(), pattern.c_str()) != nullptr ? 1 : 0;
    check(find_substring(s.c_str(), pattern.c_str()) == want, "find_substring disagrees");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (getenv("FUZZ_SHOW_OUTPUT") == nullptr && freopen("/dev/null", "w", stdout) == nullptr) {
        fail("stdout cannot be silenced");
    }
    struct stat st;
    const char *base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    snprintf(folder, sizeof folder, "%s/v2cpn-XXXXXX", base);
    if (mkdtemp(folder) == nullptr) {
        fail("no private folder for the campaign");
    }
    atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool missing = (data[0] & 1) != 0;
    const uint8_t *name_start = data + 1;
    const uint8_t *end = data + size;
    const uint8_t *newline =
        static_cast<const uint8_t *>(memchr(name_start, '\n', size_t(end - name_start)));
    const uint8_t *name_end = newline != nullptr ? newline : end;
    const uint8_t *body = newline != nullptr ? newline + 1 : end;

    std::string path = std::string(folder) + "/";
    for (const uint8_t *p = name_start; p < name_end && path.size() < sizeof(filename) - 1; p++) {
        path += *p == '\0' || *p == '/' ? '_' : char(*p);
    }
    const bool level = has(path, ".MAZ") || has(path, ".maz");
    const bool campaign = has(path, ".CPN") || has(path, ".cpn");
    if (campaign && !missing) {
        write_file(path, body, size_t(end - body));
    }
    const std::vector<std::string> words = words_of(body, size_t(end - body));

    memset(filename, 0, sizeof filename);
    memcpy(filename, path.c_str(), path.size() + 1);
    single_or_multi = -1;
    levels = nullptr;
    check_substring(path, ".maz");
    check_substring(path, ".CPN");
    if (!words.empty()) {
        check_substring(path, words[0]);
    }

    int kind = classify_path();
    int want = level ? PATH_LEVEL : PATH_NEITHER;
    std::string name_after = path;
    if (campaign) {
        want = missing           ? PATH_CAMPAIGN_MISSING
               : words.empty()   ? PATH_CAMPAIGN_EMPTY
               : !fits(words[0]) ? PATH_CAMPAIGN_BAD_WORD
                                 : PATH_CAMPAIGN;
        if (want == PATH_CAMPAIGN) {
            name_after = words[0];
        }
    }
    check(kind == want, "the path is classified wrongly");
    check(filename[sizeof filename - 1] == '\0', "filename is not terminated");
    check(name_after == filename, "filename does not hold the expected path or word");
    int mode = kind == PATH_CAMPAIGN ? 1 : level ? 0 : -1;
    check(single_or_multi == mode, "single_or_multi is wrong");

    if (kind == PATH_CAMPAIGN) {
        // Each won level reads the next word; "-end" as the next level ends the campaign.
        for (size_t next = 1; strcmp(filename, "-end") != 0; next++) {
            int got = next_campaign_word();
            if (next >= words.size()) {
                check(got == WORD_NONE, "a word beyond the last one");
                check(words.back() == filename, "the last word was not kept");
                break; // the last level would be played again after every win
            }
            if (!fits(words[next])) {
                check(got == WORD_TOO_LONG, "a long word was not refused");
                check(words[next - 1] == filename, "a long word changed filename");
                break; // the program ends with status 1
            }
            check(got == WORD_READ && words[next] == filename, "the next word is wrong");
        }
    }

    if (levels != nullptr) {
        fclose(levels);
        levels = nullptr;
    }
    if (campaign && !missing) {
        unlink(path.c_str());
    }
    return 0;
}
