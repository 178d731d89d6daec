// The mail library's entry, as the core binds it by name from "MAPI32.DLL":
//   MAPISendDocuments(parent window, delimiter, paths, names, reserved)
// `paths` and `names` are lists of equal length joined by the delimiter's first
// character: the files to attach and the names they travel under, in the system's text
// (Windows-1252, paths by the system's path rules), as a Windows program hands them.
//
// The settings are the user's korvelin.ini (in the user's folder), section [Mail]:
//   MailOutbox   a folder: the message is written there as a MIME file (.eml), nothing sent
//   MailCommand  otherwise, the mail program: its words, the attachments after them; a
//                last word starting with '-' is given again before each attachment
//                (default "xdg-email --attach")
// The program is started without a shell. Its attachments are copies the library keeps
// in the user's private folder (mail/, refused when it is a link) for a day, since a mail
// program may read them after it has returned; the copies of a mail the program did not
// take go at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The mail program when the settings name none.
inline constexpr const char* kMapiDefaultCommand = "xdg-email --attach";

inline constexpr uint32_t MAPI_SUCCESS = 0;
inline constexpr uint32_t MAPI_E_FAILURE = 2;
inline constexpr uint32_t MAPI_E_ATTACHMENT_NOT_FOUND = 11;

extern "C" uint32_t MAPISendDocuments(uintptr_t parent, const char* delimiter, const char* paths,
                                      const char* names, uint32_t reserved);

namespace mapi {
struct attachment {
    std::string path, name;
};
// The MIME message of the attachments (a plain-text part naming them, then each file in
// base64): empty with `why` when a file cannot be read.
std::string mime_message(const std::vector<attachment>& files, std::string* why);
// The words of the mail program for these files.
std::vector<std::string> command_words(const std::string& command, const std::vector<std::string>& files);
}  // namespace mapi
