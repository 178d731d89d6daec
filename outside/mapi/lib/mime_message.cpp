// The message written into the outbox: multipart/mixed with a text part and the files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmime/gmime.h>

#include "kr/paths.h"
#include "mapi/mapi.h"

namespace mapi {

namespace {

// Builds the whole mail in memory and returns it as one string. Each attachment is read in full,
// becomes a base64 part of the multipart tree, and the tree is written out once every file is in.
// The first unreadable file ends the loop and leaves the result empty, which to_outbox takes as
// failure.
bool read_file(const std::string& path, std::string* out) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Asked of the open descriptor, so the type checked is that of the file being read, even if
    // the path is replaced meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    for (ssize_t n; ok && (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) ok = false;
        else out->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

}  // namespace

std::string mime_message(const std::vector<attachment>& files, std::string* why) {
    // GMime must be initialised before its other calls; the static does this once per process.
    static const bool ready = (g_mime_init(), true);
    (void)ready;
    std::string text = "Drawings sent from Korvelin:\n";
    for (const attachment& a : files) text += "  " + a.name + "\n";
    GMimeMessage* message = g_mime_message_new(TRUE);
    std::string subject = "Korvelin: ";
    // Two files a.dwg and b.dwg give "Korvelin: a.dwg, b.dwg".
    for (size_t i = 0; i < files.size(); ++i) subject += (i ? ", " : "") + files[i].name;
    g_mime_message_set_subject(message, subject.c_str(), nullptr);
    // Mail programs open a message marked so as a draft to complete and send.
    g_mime_object_set_header(GMIME_OBJECT(message), "X-Unsent", "1", nullptr);
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    GMimeTextPart* body = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(body, text.c_str());
    g_mime_multipart_add(mixed, GMIME_OBJECT(body));
    g_object_unref(body);
    bool ok = true;
    for (const attachment& a : files) {
        std::string data;
        if (!read_file(a.path, &data)) {
            *why = "cannot read " + kr::path_from_native(a.path);
            ok = false;
            break;
        }
        GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
        g_mime_part_set_filename(part, a.name.c_str());
        // The stream copies the buffer, so data may go at the end of the pass.
        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(data.data(), data.size());
        GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
        g_mime_part_set_content(part, content);
        // DEFAULT above describes the stream's raw bytes; this chooses the encoding they are
        // written in.
        g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
        g_mime_multipart_add(mixed, GMIME_OBJECT(part));
        g_object_unref(content);
        g_object_unref(stream);
        g_object_unref(part);
    }
    // Done after a failure too, so that releasing the message frees the whole tree.
    g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
    g_object_unref(mixed);
    std::string out;
    if (ok) {
        GMimeStream* stream = g_mime_stream_mem_new();
        g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, stream);
        GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
        // The array belongs to the stream, so its bytes are copied out before the release.
        out.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
        g_object_unref(stream);
    }
    g_object_unref(message);
    return out;
}

}  // namespace mapi
