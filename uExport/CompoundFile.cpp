#include "CompoundFile.h"

#include "Error.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <memory>

namespace {

constexpr std::size_t smallStreamLimit = 4096;
constexpr std::size_t chunk = 1 << 16;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using OutputPtr = std::unique_ptr<GsfOutput, Unref>;

[[noreturn]] void fail(GsfOutput* output)
{
    const GError* error = gsf_output_error(output);
    throw Error(QStringLiteral("Não foi possível montar o arquivo do Excel: %1")
                    .arg(QString::fromUtf8(error ? error->message : "erro desconhecido")));
}

void write(GsfOutput* output, const char* data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(chunk, size - done);
        if (!gsf_output_write(output, n, reinterpret_cast<const guint8*>(data + done)))
            fail(output);
        done += n;
    }
}

}  // namespace

std::string compoundFileWithStream(const char* streamName, std::string_view content)
{
    static const bool initialised = (gsf_init(), true);
    (void)initialised;

    OutputPtr memory(gsf_output_memory_new());
    {
        OutputPtr file(GSF_OUTPUT(gsf_outfile_msole_new(memory.get())));
        OutputPtr stream(gsf_outfile_new_child(GSF_OUTFILE(file.get()), streamName, FALSE));
        write(stream.get(), content.data(), content.size());
        if (content.size() < smallStreamLimit) {
            const std::string padding(smallStreamLimit - content.size(), '\0');
            write(stream.get(), padding.data(), padding.size());
        }
        if (!gsf_output_close(stream.get()))
            fail(stream.get());
        if (!gsf_output_close(file.get()))  // closes the memory too
            fail(file.get());
    }
    const auto* bytes = reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get())));
    return std::string(bytes, std::size_t(gsf_output_size(memory.get())));
}
