/*
 * Replays a recorded stream of GX calls through OpenGL on an OSMesa software context, so that the
 * same frames can be drawn a second way. Open makes the context and must succeed before Replay,
 * which walks the recording's steps in order: a fill writes bytes into the recording's memory, a
 * call goes to State::Run. Run mostly stores state and leaves the work to the draws and copies,
 * which read vertices, palettes and images from memory as it stands at that moment. Whatever
 * changes that memory must also drop the uploads made from it, or a later draw samples old texels.
 * OpenGL counts rows from the bottom and GX from the top, so viewports, scissors and copies turn y
 * over against the buffer's height.
 */
#include "bench/gx_gl_peer.h"

// Has to stand before the OpenGL headers, as glext.h declares its function prototypes only when
// this is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_recording_format.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/texel_decode.h"

namespace gx_gl_peer {
namespace {

// The defaults are what a draw gets for an attribute it doesn't supply: white, texture coordinate
// 0, and a z of 0 for a position with two components.
struct Vertex {
    float pos[3] = {0, 0, 0};
    std::uint8_t colour[4] = {255, 255, 255, 255};
    float st[2] = {0, 0};
    std::uint32_t mtx = 0;  // its position matrix: its own index where it has one, else the current
};

// Goes byte by byte, so the data needs no alignment and the machine's own byte order doesn't
// matter: 0x12 0x34 gives 0x1234. Four bytes is the most the result can hold.
std::uint32_t BigEndian(const std::uint8_t* p, std::uint32_t bytes) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

// Reads one vertex component as a fixed-point number with frac bits after the point: GX_S16 bytes
// FF 80 with frac 8 are -128 / 256 = -0.5. The signed cases cast to the narrow type first, which
// brings the sign back. The default case takes four bytes as a float and ignores frac. The shift
// needs frac below 32, which Run ensures by masking it when the format is set.
float Number(const std::uint8_t* p, std::uint32_t comp, std::uint32_t frac) {
    const float scale = 1.0f / static_cast<float>(1u << frac);
    switch (comp) {
        case GX_U8:
            return static_cast<float>(p[0]) * scale;
        case GX_S8:
            return static_cast<float>(static_cast<std::int8_t>(p[0])) * scale;
        case GX_U16:
            return static_cast<float>(BigEndian(p, 2)) * scale;
        case GX_S16:
            return static_cast<float>(static_cast<std::int16_t>(BigEndian(p, 2))) * scale;
        default:
            return std::bit_cast<float>(BigEndian(p, 4));
    }
}

// A vertex colour in any of its formats, reading only its own bytes.
void VertexColour(const std::uint8_t* p, std::uint32_t comp, std::uint8_t out[4]) {
    // Repeats the high bits in the low ones, so that the largest value reaches 255 and zero stays
    // 0: five bits of 31 give 248 | 7 = 255, and of 16 give 128 | 4 = 132. Multiplying by 17 does
    // the same for four bits, 15 * 17 = 255.
    const auto expand = [](std::uint32_t v, int bits) {
        return static_cast<std::uint8_t>(bits == 4 ? v * 17 : (bits == 5 ? v << 3 | v >> 2 : v << 2 | v >> 4));
    };
    switch (comp) {
        case GX_RGB565: {
            const std::uint32_t v = BigEndian(p, 2);
            out[0] = expand(v >> 11, 5), out[1] = expand(v >> 5 & 63, 6), out[2] = expand(v & 31, 5), out[3] = 255;
            break;
        }
        case GX_RGB8:
        case GX_RGBX8:
            out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
            break;
        case GX_RGBA4: {
            const std::uint32_t v = BigEndian(p, 2);
            out[0] = expand(v >> 12, 4), out[1] = expand(v >> 8 & 15, 4), out[2] = expand(v >> 4 & 15, 4);
            out[3] = expand(v & 15, 4);
            break;
        }
        case GX_RGBA6: {
            const std::uint32_t v = BigEndian(p, 3);
            out[0] = expand(v >> 18, 6), out[1] = expand(v >> 12 & 63, 6), out[2] = expand(v >> 6 & 63, 6);
            out[3] = expand(v & 63, 6);
            break;
        }
        default:
            std::memcpy(out, p, 4);
            break;
    }
}

// The recording's arguments are 32-bit words, so an address takes two of them, the low half first.
const std::uint8_t* Pointer(std::uint32_t low, std::uint32_t high) {
    return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(static_cast<std::uint64_t>(high) << 32 | low));
}

GLenum Primitive(std::uint32_t gx) {
    switch (gx) {
        case GX_QUADS:
            return GL_QUADS;
        case GX_TRIANGLES:
            return GL_TRIANGLES;
        case GX_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case GX_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        case GX_LINES:
            return GL_LINES;
        case GX_LINESTRIP:
            return GL_LINE_STRIP;
        default:
            return GL_POINTS;
    }
}

// Counts whole triangles only, leaving out spare vertices: 10 vertices as quads make 2 quads and
// so 4 triangles, and a strip of 5 makes 3. The guard on strips and fans keeps n - 2 from wrapping
// below zero.
std::uint64_t TrianglesOf(std::uint32_t gx, std::size_t n) {
    switch (gx) {
        case GX_QUADS:
            return n / 4 * 2;
        case GX_TRIANGLES:
            return n / 3;
        case GX_TRIANGLESTRIP:
        case GX_TRIANGLEFAN:
            return n >= 3 ? n - 2 : 0;
        default:
            return 0;
    }
}

// GX gives the source-colour and destination-colour factors the same numbers, so their meaning
// depends on the side they are used on: as the source factor, GX_BL_SRCCLR means the destination's
// colour. The alpha factors mean the same on both sides.
GLenum BlendFactor(std::uint32_t f, bool source) {
    switch (f) {
        case GX_BL_ZERO:
            return GL_ZERO;
        case GX_BL_ONE:
            return GL_ONE;
        case GX_BL_SRCCLR:
            return source ? GL_DST_COLOR : GL_SRC_COLOR;
        case GX_BL_INVSRCCLR:
            return source ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
        case GX_BL_SRCALPHA:
            return GL_SRC_ALPHA;
        case GX_BL_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case GX_BL_DSTALPHA:
            return GL_DST_ALPHA;
        default:
            return GL_ONE_MINUS_DST_ALPHA;
    }
}

GLint Wrap(std::uint32_t gx) {
    return gx == GX_REPEAT ? GL_REPEAT : (gx == GX_MIRROR ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE);
}

}  // namespace

// What carries over from one call to the next. GX state is set piecemeal and takes effect at a
// draw or copy, so most of it is kept here in GX's terms and turned into OpenGL's when it is used.
struct GLPeer::State {
    OSMesaContext context = nullptr;
    // OSMesa draws straight into this storage, so it must keep its size and place while the
    // context is current.
    std::vector<std::uint8_t> buffer;
    // The last display copy exactly as OpenGL read it, bottom row first; LastDisplay turns it
    // over.
    std::vector<std::uint8_t> display;
    std::uint32_t displayWidth = 0, displayHeight = 0;  // of the last display copy
    std::uint32_t width = 0, height = 0;
    std::uint64_t triangles = 0;

    // The type says whether and how the vertex supplies the attribute (absent, direct or by
    // index), while the other fields describe its data. They are set by separate calls, and
    // clearing the descriptor resets the type alone.
    struct Attribute {
        std::uint32_t type = GX_NONE, count = 0, comp = 0, frac = 0;
    };
    struct Array {
        const std::uint8_t* base = nullptr;
        std::uint32_t stride = 0;
    };
    std::array<Attribute, 26> attributes{};
    std::array<Array, 26> arrays{};
    // Three rows of four per matrix, stored under the raw number the calls use. Vertices carry the
    // same numbers, so no conversion is needed between them.
    std::array<std::array<float, 12>, 256> posMtx{};
    std::uint32_t currentMtx = 0;
    std::array<float, 16> projection{};
    std::array<std::array<std::uint32_t, 5>, 16> tluts{};  // format, entries, address low, high, -
    std::array<std::uint32_t, 4> texCopySrc{}, texCopyDst{}, dispCopySrc{};
    // Any value of 8 or more, the null map included, makes Draw go without a texture.
    std::uint32_t stage0Map = GX_TEXMAP_NULL;
    // A loaded map; its image is decoded and uploaded when a draw first samples it, as the host does.
    struct Map {
        const std::uint8_t* image = nullptr;
        std::uint32_t width = 0, height = 0, format = 0, tlut = 0;
        GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
        bool linear = false;
    };
    std::array<Map, 8> maps{};
    // The recording's memory: copies to textures write their texels there, as the host's do.
    std::uint8_t* memory = nullptr;
    std::uint64_t memoryBytes = 0;
    bool matFromVertex = true;
    std::uint8_t matColour[4] = {255, 255, 255, 255};
    std::uint32_t primitive = 0;
    std::vector<Vertex> vertices;
    // Uploaded textures by image address, format, size and palette slot, with the palette's bytes they were
    // decoded with (none for a direct format).
    struct Upload {
        GLuint name = 0;
        std::vector<std::uint8_t> palette;
    };
    std::map<std::tuple<const std::uint8_t*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>, Upload>
        textures;
    // Working space shared by UploadOf and CopyTex. Each sizes it anew, so nothing in it may be
    // relied on after either has run.
    std::vector<Host::GXRgba> rgba;
    std::vector<std::uint8_t> copied;  // a copy's source rectangle as OpenGL reads it, bottom row first

    // Drops the uploads whose image bytes overlap [begin, end): the memory under them changed.
    void Forget(const std::uint8_t* begin, const std::uint8_t* end) {
        // Both ranges are half open: an image of 0x800 bytes at 0x1000 goes when 0x17FF is written
        // but stays when the write begins at 0x1800. A size of 0 counts as one byte, so that such
        // an upload can still be dropped. Palettes aren't looked at here, since UploadOf compares
        // their bytes itself.
        for (auto it = textures.begin(); it != textures.end();) {
            const auto& [image, format, w, h, tlut] = it->first;
            const std::uint32_t bytes = std::max(Host::GXTiledSize(format, w, h), 1u);
            if (image < end && begin < image + bytes) {
                glDeleteTextures(1, &it->second.name);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Only notes where the image lies and how to sample it. The image may still be filled or
    // copied to before the draw that uses it, so decoding here could catch the wrong texels. The
    // filter argument comes last and may be absent, which means nearest.
    void LoadTexture(const std::vector<std::uint32_t>& a) {
        const bool linear = a.size() > 10 && a[10] != 0;
        maps[a[0] & 7u] = {Pointer(a[1], a[2]), a[3], a[4], a[5], a[8], Wrap(a[6]), Wrap(a[7]), linear};
    }

    // The map's texture, decoded from the memory at its address and uploaded unless an upload of the same
    // bytes is kept; 0 for an empty map. A colour-index image is uploaded again when its palette's entries
    // changed (another palette loaded in its slot, or new entries written where it lies).
    GLuint UploadOf(const Map& m) {
        if (m.image == nullptr || m.width == 0 || m.height == 0) {
            return 0;
        }
        // Stays empty for a direct format, or when the palette slot is out of range.
        Host::GXPaletteView palette;
        if (m.tlut < tluts.size() && (m.format == GX_TF_C4 || m.format == GX_TF_C8 || m.format == GX_TF_C14X2)) {
            palette = {Pointer(tluts[m.tlut][2], tluts[m.tlut][3]), tluts[m.tlut][0], tluts[m.tlut][1]};
        }
        std::vector<std::uint8_t> entries;
        if (palette.entries != nullptr) {
            // A palette entry is two bytes. The palette's format is added at the end, so the same
            // bytes read under another format also count as a change: 256 entries make a key of
            // 513 bytes.
            entries.assign(palette.entries, palette.entries + std::size_t{palette.count} * 2);
            entries.push_back(static_cast<std::uint8_t>(palette.format));
        }
        const auto key = std::make_tuple(m.image, m.format, m.width, m.height, m.tlut);
        if (const auto it = textures.find(key); it != textures.end()) {
            // A direct format has an empty list on both sides and so matches. For an indexed one
            // this comparison is what notices new palette entries, as the map's key holds only the
            // slot number.
            if (it->second.palette == entries) {
                return it->second.name;
            }
            // The old name is deleted before its entry goes, since the entry is the only record of
            // it.
            glDeleteTextures(1, &it->second.name);
            textures.erase(it);
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        rgba.resize(static_cast<std::size_t>(m.width) * m.height);
        Host::GXReadImage(m.format, m.image, m.width, m.height, palette, rgba.data());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m.width), static_cast<GLsizei>(m.height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        textures.emplace(key, Upload{name, std::move(entries)});
        return name;
    }

    // Fills the three rows up to a full matrix with 0 0 0 1. The transposing load is needed
    // because GX's matrices are stored by rows and OpenGL's by columns.
    void SetModelView(std::uint32_t mtx) {
        const auto& m = posMtx[mtx & 0xFFu];
        const GLfloat rows[16] = {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], 0, 0, 0, 1};
        glMatrixMode(GL_MODELVIEW);
        glLoadTransposeMatrixf(rows);
    }

    // A skinned model's vertices name matrices of their own: those are placed here, each by its matrix.
    void PlaceByOwnMatrices() {
        for (Vertex& v : vertices) {
            const auto& m = posMtx[v.mtx & 0xFFu];
            // The position is copied first, because each row needs all three old coordinates while
            // the loop overwrites them. With a first row of 1 0 0 5, an x of 2 becomes 7.
            const float p[3] = {v.pos[0], v.pos[1], v.pos[2]};
            for (int r = 0; r < 3; ++r) {
                v.pos[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
            }
        }
    }

    // Draws the gathered vertices and empties the list, for both immediate calls and display
    // lists. The matrix, upload and sampling calls all come before glBegin, as OpenGL doesn't
    // allow them between glBegin and glEnd.
    void Draw() {
        // True for an empty list as well, without front() being called, which is why the next step
        // asks again whether there are vertices.
        const bool oneMatrix = std::all_of(vertices.begin(), vertices.end(),
                                           [this](const Vertex& v) { return v.mtx == vertices.front().mtx; });
        if (oneMatrix) {
            SetModelView(vertices.empty() ? currentMtx : vertices.front().mtx);
        } else {
            // These vertices are now in view space, so the model-view matrix has to be the
            // identity or they would be transformed twice.
            PlaceByOwnMatrices();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        const GLuint texture = stage0Map < maps.size() ? UploadOf(maps[stage0Map]) : 0;
        if (texture != 0) {
            const Map& m = maps[stage0Map];
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Wrapping and filtering belong to the texture object in OpenGL but to the map here,
            // and two maps may share one upload, so they are set again at every draw. The
            // minifying filter can't be left at its default, which expects mipmaps: only level 0
            // is uploaded, and the texture would count as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m.wrapS);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m.wrapT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m.linear ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m.linear ? GL_LINEAR : GL_NEAREST);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glBegin(Primitive(primitive));
        for (const Vertex& v : vertices) {
            // Colour and texture coordinate go before the position, since glVertex is what emits
            // the vertex with the values current at that time.
            glColor4ubv(matFromVertex ? v.colour : matColour);
            glTexCoord2fv(v.st);
            glVertex3fv(v.pos);
        }
        glEnd();
        // Counts what was submitted, whether or not it survives clipping, the scissor or the depth
        // test.
        triangles += TrianglesOf(primitive, vertices.size());
        vertices.clear();
    }

    // Takes one vertex from a display list, moving p past it, and returns false if the list ends
    // inside it. The caller fills in the defaults first, as attributes that aren't supplied leave
    // v untouched.
    bool ReadVertex(const std::uint8_t*& p, const std::uint8_t* end, Vertex& v) const {
        // The order in which attributes lie in the stream. Nothing in the data marks where one
        // ends, so a wrong order would misread everything after it. Normals, the second colour and
        // the later texture coordinates aren't kept, but they must still be stepped over.
        const std::uint32_t order[] = {GX_VA_PNMTXIDX, GX_VA_POS,      GX_VA_NRM,      GX_VA_NBT,      GX_VA_CLR0,
                                       GX_VA_CLR1,     GX_VA_TEX0,     GX_VA_TEX0 + 1, GX_VA_TEX0 + 2, GX_VA_TEX0 + 3,
                                       GX_VA_TEX0 + 4, GX_VA_TEX0 + 5, GX_VA_TEX0 + 6, GX_VA_TEX0 + 7};
        for (const std::uint32_t attr : order) {
            const Attribute& d = attributes[attr];
            if (d.type == GX_NONE) {
                continue;
            }
            const bool colour = attr == GX_VA_CLR0 || attr == GX_VA_CLR1;
            const std::uint32_t bytes = attr == GX_VA_PNMTXIDX ? 1
                                        : colour ? Host::GXVertexColourBytes(d.comp)
                                                 : Host::GXVertexComponents(attr, d.count) * Host::GXVertexComponentBytes(d.comp);
            // What the attribute takes up in the stream, as against the size of its data: a
            // position of three GX_S16 components is 6 bytes when direct, but 2 as a 16-bit index
            // and 1 as an 8-bit one.
            const std::uint32_t take = attr == GX_VA_PNMTXIDX || d.type == GX_DIRECT ? bytes : (d.type == GX_INDEX8 ? 1 : 2);
            if (static_cast<std::size_t>(end - p) < take) {
                return false;
            }
            const std::uint8_t* data = p;
            p += take;
            if (attr == GX_VA_PNMTXIDX) {
                v.mtx = *data;
                continue;
            }
            if (d.type != GX_DIRECT) {
                // The combined normal, binormal and tangent attribute has no array of its own and
                // reads from the normals'.
                const Array& array = arrays[attr == GX_VA_NBT ? GX_VA_NRM : attr];
                if (array.base == nullptr) {
                    // The index has been passed already, so the stream stays in step and the
                    // vertex keeps its default.
                    continue;
                }
                // Indices are big-endian like the data: 00 03 with a stride of 12 reads from byte
                // 36 of the array.
                data = array.base + static_cast<std::size_t>(BigEndian(data, take)) * array.stride;
            }
            if (attr == GX_VA_POS) {
                for (std::uint32_t i = 0; i < Host::GXVertexComponents(attr, d.count); ++i) {
                    v.pos[i] = Number(data + i * Host::GXVertexComponentBytes(d.comp), d.comp, d.frac);
                }
            } else if (attr == GX_VA_CLR0) {
                VertexColour(data, d.comp, v.colour);
            } else if (attr == GX_VA_TEX0) {
                for (std::uint32_t i = 0; i < Host::GXVertexComponents(attr, d.count); ++i) {
                    v.st[i] = Number(data + i * Host::GXVertexComponentBytes(d.comp), d.comp, d.frac);
                }
            }
        }
        return true;
    }

    // Plays a list's draws, reading vertices by the descriptors and arrays in force now. It shares
    // primitive and vertices with the immediate calls, so whatever those had gathered is lost.
    void DisplayList(const std::uint8_t* list, std::uint32_t size) {
        const std::uint8_t* p = list;
        const std::uint8_t* const end = list + size;
        while (list != nullptr && p < end) {
            const std::uint8_t command = *p++;
            // Zero bytes are GX's no-operation, used to pad lists, and are passed over one at a
            // time.
            if (command == 0) {
                continue;
            }
            // Anything but a draw command, or a draw without room for its vertex count, ends the
            // list. Draws already made stand.
            if (command < 0x80 || command > 0xBF || end - p < 2) {
                return;
            }
            const std::uint32_t count = BigEndian(p, 2);
            p += 2;
            // The low three bits choose a vertex format and are dropped to leave the primitive:
            // 0x99 becomes 0x98, a triangle strip.
            primitive = command & 0xF8u;
            vertices.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                Vertex v;
                // Holds unless the vertex brings a matrix index of its own, which ReadVertex then
                // writes over it.
                v.mtx = currentMtx;
                if (!ReadVertex(p, end, v)) {
                    // A primitive cut short is dropped whole. Clearing matters because a later End
                    // would otherwise draw the vertices already read.
                    vertices.clear();
                    return;
                }
                vertices.push_back(v);
            }
            Draw();
        }
    }

    // Copies a rectangle of the frame buffer (rows top down) and clears it when asked.
    void ClearRect(const std::array<std::uint32_t, 4>& r, std::uint32_t colour, std::uint32_t depth) {
        glEnable(GL_SCISSOR_TEST);
        // The rectangle's top edge is measured from the top and OpenGL's lower edge from the
        // bottom: in a buffer 528 high, 100 rows from the top start at 528 - 0 - 100 = 428.
        glScissor(static_cast<GLint>(r[0]), static_cast<GLint>(height - r[1] - r[3]), static_cast<GLsizei>(r[2]),
                  static_cast<GLsizei>(r[3]));
        // The colour is packed with red in the lowest byte and alpha in the highest.
        glClearColor((colour & 255) / 255.0f, (colour >> 8 & 255) / 255.0f, (colour >> 16 & 255) / 255.0f,
                     (colour >> 24) / 255.0f);
        glClearDepth(static_cast<double>(depth) / 0xFFFFFF);
        // glClear obeys the write masks, so all are opened to clear colour and depth fully. This
        // and the scissor box overwrite the recording's own settings, so callers follow with
        // RestoreMasks.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Copies the source rectangle into the memory at dest in the destination's format, as the host does:
    // rows dest-width texels long, halved by the two by two mean when asked, so that copies to nearby
    // addresses fill parts of one texture. Then the uploads of the bytes written go.
    void CopyTex(std::uint8_t* dest, bool clear) {
        const auto& r = texCopySrc;
        const std::uint32_t dw = texCopyDst[0], dh = texCopyDst[1], format = texCopyDst[2];
        const std::uint32_t step = texCopyDst[3] != 0 ? 2 : 1;
        // The smaller of source and destination wins, measured after halving: a 640 by 480 source
        // halved into a 320 by 200 texture copies 320 by 200 texels, read from the top 400 rows.
        const std::uint32_t w = std::min(r[2] / step, dw), h = std::min(r[3] / step, dh);
        const bool depth = format == GX_TF_Z8 || format == GX_TF_Z16 || format == GX_TF_Z24X8;
        const bool writable = Host::GXDecodes(format) && format != GX_TF_C4 && format != GX_TF_C8 &&
                              format != GX_TF_C14X2;
        // Covers the rows being copied rather than the destination's full height, so a copy may
        // fill just part of a texture.
        const std::uint64_t bytes = Host::GXTiledSize(format, dw, std::max(h, 1u));
        const auto at = reinterpret_cast<std::uintptr_t>(dest), base = reinterpret_cast<std::uintptr_t>(memory);
        // Compares with the room left instead of adding to the address, so a huge size can't wrap
        // round and pass. The terms must stay in this order, as each subtraction relies on the one
        // before.
        const bool inside = at >= base && at - base <= memoryBytes && bytes <= memoryBytes - (at - base);
        const bool source = std::uint64_t{r[0]} + r[2] <= width && std::uint64_t{r[1]} + r[3] <= height;
        if (w == 0 || h == 0 || dw > 1024 || dh > 1024 || !source || !writable || !inside) {
            return;  // the host refuses such a copy
        }
        const std::uint32_t texels = w * step;
        copied.resize(static_cast<std::size_t>(texels) * h * step * 4);
        const auto x = static_cast<GLint>(r[0]);
        // Uses the rows really copied, not the rectangle's height, so that a shortened copy keeps
        // the top of the source and loses the bottom.
        const auto y = static_cast<GLint>(height - r[1] - h * step);
        if (depth) {  // 24 bits of depth as the host's red, green and blue
            std::vector<GLuint> z(static_cast<std::size_t>(texels) * h * step);
            glReadPixels(x, y, static_cast<GLsizei>(texels), static_cast<GLsizei>(h * step), GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, z.data());
            for (std::size_t i = 0; i < z.size(); ++i) {
                // OpenGL scales depth to the full 32 bits, and the upper 24 are the ones wanted.
                const std::uint32_t v = z[i] >> 8;
                copied[4 * i] = static_cast<std::uint8_t>(v >> 16);
                copied[4 * i + 1] = static_cast<std::uint8_t>(v >> 8);
                copied[4 * i + 2] = static_cast<std::uint8_t>(v);
                copied[4 * i + 3] = 255;
            }
        } else {
            glReadPixels(x, y, static_cast<GLsizei>(texels), static_cast<GLsizei>(h * step), GL_RGBA, GL_UNSIGNED_BYTE,
                         copied.data());
        }
        const std::size_t rowBytes = static_cast<std::size_t>(texels) * 4;
        // Finds a source row counted from the top in pixels read from the bottom: of 4 rows, row 0
        // is the last one stored.
        const auto line = [&](std::uint32_t sy) { return copied.data() + (h * step - 1 - sy) * rowBytes; };
        rgba.resize(w);
        for (std::uint32_t row = 0; row < h; ++row) {
            const std::uint8_t* top = line(row * step);
            if (step == 1) {
                std::memcpy(rgba.data(), top, static_cast<std::size_t>(w) * 4);
            } else {
                const std::uint8_t* bottom = line(row * step + 1);
                for (std::uint32_t t = 0; t < w; ++t) {
                    std::uint8_t mean[4];
                    for (std::size_t c = 0; c < 4; ++c) {
                        // Each result texel spans two source texels of four bytes, hence 8, and i
                        // + 4 is the same channel in the right-hand neighbour. The 2 added to the
                        // sum rounds to nearest: 10, 11, 11, 11 give 45 >> 2 = 11.
                        const std::size_t i = 8 * static_cast<std::size_t>(t) + c;
                        mean[c] = static_cast<std::uint8_t>((top[i] + top[i + 4] + bottom[i] + bottom[i + 4] + 2) >> 2);
                    }
                    std::memcpy(&rgba[t], mean, 4);
                }
            }
            static_cast<void>(Host::GXWriteRow(format, dest, dw, row, rgba.data(), w));
        }
        Forget(dest, dest + bytes);
        if (clear) {
            // Only now, as the pixels had to be read before they are wiped.
            ClearRect(texCopySrc, clearColour, clearDepth);
            RestoreMasks();
        }
    }

    std::uint32_t clearColour = 0, clearDepth = 0xFFFFFF;
    std::array<std::uint32_t, 4> scissor{0, 0, 640, 528};
    // Depth test on or off, its comparison, and whether depth is written.
    std::array<std::uint32_t, 3> zMode{1, GX_LEQUAL, 1};
    bool colourUpdate = true, alphaUpdate = true;

    // What the screen shows at p lands at p less the scissor box offset, as the tiles of the anti-aliased
    // frame draw.
    std::array<float, 4> viewport{0.0f, 0.0f, 640.0f, 528.0f};
    std::array<std::int32_t, 2> scissorOffset{};

    // Has to run again when either the viewport or the offset changes. In a buffer 528 high, a
    // viewport 480 high at the top gets a lower edge of 48; with a vertical offset of 240 that
    // becomes 288.
    void PlaceViewport() {
        const float x = viewport[0] - static_cast<float>(scissorOffset[0]);
        const float y = viewport[1] - static_cast<float>(scissorOffset[1]);
        glViewport(static_cast<GLint>(x), static_cast<GLint>(static_cast<float>(height) - y - viewport[3]),
                   static_cast<GLsizei>(viewport[2]), static_cast<GLsizei>(viewport[3]));
    }

    // Puts back the write masks and scissor from the stored state. Run also uses it to apply
    // changes to them, so there is one place where they are worked out. The scissor moves by the
    // same offset as the viewport, or the two would part.
    void RestoreMasks() {
        glColorMask(colourUpdate, colourUpdate, colourUpdate, alphaUpdate);
        glDepthMask(zMode[2] != 0);
        const auto x = static_cast<GLint>(scissor[0]) - scissorOffset[0];
        const auto y = static_cast<GLint>(scissor[1]) - scissorOffset[1];
        glScissor(x, static_cast<GLint>(height) - y - static_cast<GLint>(scissor[3]), static_cast<GLsizei>(scissor[2]),
                  static_cast<GLsizei>(scissor[3]));
    }

    // Cases that read arguments check their number first, so a call recorded too short is ignored,
    // as is an operation with no case here.
    void Run(const Host::GXCall& call) {
        const std::vector<std::uint32_t>& a = call.args;
        // Float arguments are recorded as their bits in a 32-bit word.
        const auto f = [&a](std::size_t i) { return std::bit_cast<float>(a[i]); };
        switch (call.op) {
            case Host::GXOp::Viewport:
                if (a.size() >= 6) {
                    viewport = {f(0), f(1), f(2), f(3)};
                    PlaceViewport();
                }
                break;
            case Host::GXOp::ScissorBoxOffset:
                if (a.size() >= 2) {
                    scissorOffset = {static_cast<std::int32_t>(a[0]), static_cast<std::int32_t>(a[1])};
                    PlaceViewport();
                    RestoreMasks();
                }
                break;
            case Host::GXOp::Scissor:
                if (a.size() >= 4) {
                    scissor = {a[0], a[1], a[2], a[3]};
                    RestoreMasks();
                }
                break;
            case Host::GXOp::Projection:
                if (a.size() >= 16) {
                    // Clip depth from [-w, 0] to OpenGL's [-w, w].
                    GLfloat m[16];
                    for (int i = 0; i < 16; ++i) {
                        m[i] = f(static_cast<std::size_t>(i));
                    }
                    // The third row gives z and the fourth w, and the new z is 2z + w: a z of -w
                    // stays at -w, and 0 becomes w. Changing the matrix does this for all vertices
                    // at once.
                    for (int c = 0; c < 4; ++c) {
                        m[8 + c] = 2 * m[8 + c] + m[12 + c];
                    }
                    glMatrixMode(GL_PROJECTION);
                    glLoadTransposeMatrixf(m);
                }
                break;
            case Host::GXOp::PosMtx:
                if (a.size() >= 13) {
                    for (std::size_t i = 0; i < 12; ++i) {
                        // The twelve numbers come first and the matrix's own number last.
                        posMtx[a[12] & 0xFFu][i] = f(i);
                    }
                }
                break;
            case Host::GXOp::CurrentMtx:
                if (!a.empty()) {
                    // Vertices already gathered keep their matrix, since each took its number when
                    // it was made.
                    currentMtx = a[0];
                }
                break;
            case Host::GXOp::PosMtxIndx:
                if (a.size() >= 2 && arrays[GX_POS_MTX_ARRAY].base != nullptr) {
                    // 48 bytes are the twelve floats of one matrix. They are copied at once, so
                    // later changes to the array don't reach the matrix.
                    std::memcpy(posMtx[a[1] & 0xFFu].data(),
                                arrays[GX_POS_MTX_ARRAY].base + static_cast<std::size_t>(a[0]) * arrays[GX_POS_MTX_ARRAY].stride, 48);
                }
                break;
            case Host::GXOp::Begin:
                if (!a.empty()) {
                    primitive = a[0];
                    vertices.clear();
                }
                break;
            case Host::GXOp::Position:
                if (a.size() >= 3) {
                    // A position starts a vertex, and the colour and texture coordinate after it
                    // fill that one in. Those coming before the first position have nowhere to go
                    // and are ignored.
                    vertices.emplace_back();
                    vertices.back().mtx = currentMtx;
                    vertices.back().pos[0] = f(0), vertices.back().pos[1] = f(1), vertices.back().pos[2] = f(2);
                }
                break;
            case Host::GXOp::Colour:
                if (!a.empty() && !vertices.empty()) {
                    std::memcpy(vertices.back().colour, &a[0], 4);
                }
                break;
            case Host::GXOp::TexCoord:
                if (a.size() >= 2 && !vertices.empty()) {
                    vertices.back().st[0] = f(0), vertices.back().st[1] = f(1);
                }
                break;
            case Host::GXOp::End:
                Draw();
                break;
            case Host::GXOp::ClearVtxDesc:
                for (Attribute& attribute : attributes) {
                    // Only the types go: the formats stay, so an attribute can be switched on
                    // again without setting its format anew.
                    attribute.type = GX_NONE;
                }
                break;
            case Host::GXOp::VtxDesc:
                if (a.size() >= 2 && a[0] < attributes.size()) {
                    attributes[a[0]].type = a[1];
                }
                break;
            case Host::GXOp::VtxAttrFmt:
                if (a.size() >= 5 && a[1] < attributes.size()) {
                    attributes[a[1]].count = a[2], attributes[a[1]].comp = a[3], attributes[a[1]].frac = a[4] & 31u;
                }
                break;
            case Host::GXOp::Array:
                if (a.size() >= 4 && a[0] < arrays.size()) {
                    // Just the address and stride are kept; the elements are read when a display
                    // list indexes them.
                    arrays[a[0]] = {Pointer(a[1], a[2]), a[3]};
                }
                break;
            case Host::GXOp::CallDisplayList:
                if (a.size() >= 3) {
                    DisplayList(Pointer(a[0], a[1]), a[2]);
                }
                break;
            case Host::GXOp::ChanCtrl:
                if (a.size() >= 4 && a[0] == 0) {
                    // Chooses between the vertices' colours and the single material colour for the
                    // draws that follow. Only channel 0 is followed.
                    matFromVertex = a[3] == GX_SRC_VTX;
                }
                break;
            case Host::GXOp::ChanMatColor:
                if (a.size() >= 2 && a[0] == 0) {
                    std::memcpy(matColour, &a[1], 4);
                }
                break;
            case Host::GXOp::LoadTexObj:
                if (a.size() >= 9) {
                    LoadTexture(a);
                }
                break;
            case Host::GXOp::LoadTlut:
                if (a.size() >= 5 && a[0] < tluts.size()) {
                    // The call gives the address before the format and entry count, while the slot
                    // keeps those two first, so the arguments change places here.
                    tluts[a[0]] = {a[3], a[4], a[1], a[2], 0};
                }
                break;
            case Host::GXOp::TevOrder:
                if (a.size() >= 3 && a[0] == 0) {
                    // A stage with no texture coordinate samples nothing, whatever map it names,
                    // so it is treated as having no map. Stages after the first are passed over.
                    stage0Map = a[1] == 0xFF ? GX_TEXMAP_NULL : a[2];
                }
                break;
            case Host::GXOp::BlendMode:
                if (a.size() >= 3) {
                    if (a[0] == GX_BM_NONE || a[0] == GX_BM_LOGIC) {
                        glDisable(GL_BLEND);
                    } else {
                        glEnable(GL_BLEND);
                        // GX subtracts the source from the destination, which is OpenGL's reverse
                        // subtraction; the plain one would take them the other way round.
                        glBlendEquation(a[0] == GX_BM_SUBTRACT ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
                        glBlendFunc(BlendFactor(a[1], true), BlendFactor(a[2], false));
                    }
                }
                break;
            case Host::GXOp::ZMode:
                if (a.size() >= 3) {
                    zMode = {a[0], a[1], a[2]};
                    if (a[0] != 0) {
                        glEnable(GL_DEPTH_TEST);
                        // Both libraries number the eight comparisons in the same order from
                        // "never" to "always", so GX_LEQUAL, 3, lands on GL_LEQUAL by adding. The
                        // mask keeps the result among the eight.
                        glDepthFunc(GL_NEVER + (a[1] & 7u));
                    } else {
                        glDisable(GL_DEPTH_TEST);
                    }
                    glDepthMask(a[2] != 0);
                }
                break;
            case Host::GXOp::AlphaCompare:
                if (a.size() >= 2) {
                    glEnable(GL_ALPHA_TEST);
                    // The reference is a byte in GX and a fraction in OpenGL: 128 becomes about
                    // 0.502. The comparison is found by adding, as for depth.
                    glAlphaFunc(GL_NEVER + (a[0] & 7u), static_cast<float>(a[1]) / 255.0f);
                }
                break;
            case Host::GXOp::ColorUpdate:
                if (!a.empty()) {
                    colourUpdate = a[0] != 0;
                    RestoreMasks();
                }
                break;
            case Host::GXOp::AlphaUpdate:
                if (!a.empty()) {
                    alphaUpdate = a[0] != 0;
                    RestoreMasks();
                }
                break;
            case Host::GXOp::CopyClear:
                if (a.size() >= 2) {
                    // Nothing is cleared yet; the values wait for the next copy that asks for a
                    // clear.
                    clearColour = a[0], clearDepth = a[1];
                }
                break;
            case Host::GXOp::TexCopySrc:
                if (a.size() >= 4) {
                    texCopySrc = {a[0], a[1], a[2], a[3]};
                }
                break;
            case Host::GXOp::TexCopyDst:
                if (a.size() >= 4) {
                    // In order: width, height, format, and whether to halve the source.
                    texCopyDst = {a[0], a[1], a[2], a[3]};
                }
                break;
            case Host::GXOp::CopyTex:
                if (a.size() >= 3) {
                    // The const comes only from Pointer's return type. CopyTex checks that the
                    // destination lies inside the recording's memory before it writes.
                    CopyTex(const_cast<std::uint8_t*>(Pointer(a[0], a[1])), a[2] != 0);
                }
                break;
            case Host::GXOp::DispCopySrc:
                if (a.size() >= 4) {
                    dispCopySrc = {a[0], a[1], a[2], a[3]};
                }
                break;
            case Host::GXOp::CopyDisp:
                if (a.size() >= 3) {
                    // Each display copy replaces the one before, so only the last remains for
                    // LastDisplay. Its size is kept apart from the source rectangle, which a later
                    // call may change without copying.
                    display.resize(static_cast<std::size_t>(dispCopySrc[2]) * dispCopySrc[3] * 4);
                    displayWidth = dispCopySrc[2];
                    displayHeight = dispCopySrc[3];
                    glReadPixels(static_cast<GLint>(dispCopySrc[0]),
                                 static_cast<GLint>(height - dispCopySrc[1] - dispCopySrc[3]),
                                 static_cast<GLsizei>(dispCopySrc[2]), static_cast<GLsizei>(dispCopySrc[3]), GL_RGBA,
                                 GL_UNSIGNED_BYTE, display.data());
                    if (a[2] != 0) {
                        ClearRect(dispCopySrc, clearColour, clearDepth);
                        RestoreMasks();
                    }
                }
                break;
            default:
                break;
        }
    }
};

GLPeer::GLPeer() : mState(std::make_unique<State>()) {}

// The context goes before the State that holds its buffer, so OpenGL is never left with freed
// storage. Its textures go with it.
GLPeer::~GLPeer() {
    if (mState->context != nullptr) {
        OSMesaDestroyContext(mState->context);
    }
}

// On failure, error gets the reason, so it must point to a string. On success the context is left
// current on the calling thread, and the later OpenGL calls depend on that.
bool GLPeer::Open(std::uint32_t width, std::uint32_t height, std::string* error) {
    State& s = *mState;
    // 24 bits of depth match the range of GX's depth values; there is no stencil or accumulation
    // buffer.
    s.context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (s.context == nullptr) {
        *error = "OSMesa made no context";
        return false;
    }
    s.width = width;
    s.height = height;
    // Sized before the context is bound to it, since the pointer handed over has to stay valid.
    s.buffer.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (OSMesaMakeCurrent(s.context, s.buffer.data(), GL_UNSIGNED_BYTE, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height)) == 0) {
        *error = "OSMesa could not draw into the buffer";
        return false;
    }
    // The texel is multiplied by the vertex or material colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Stays on for good: RestoreMasks and ClearRect only move the box.
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    return true;
}

// State isn't reset between replays: the triangle count adds up, and kept uploads are used again
// while their bytes stay unchanged.
void GLPeer::Replay(Host::GXReplay& replay) {
    mState->memory = replay.Memory();
    mState->memoryBytes = replay.MemoryBytes();
    for (const Host::GXReplay::Step& step : replay.steps) {
        if (step.fill) {
            std::uint8_t* at = replay.Memory() + step.offset;
            std::memcpy(at, step.bytes.data(), step.bytes.size());
            // A fill can land on an image that has been uploaded already, so its upload goes and
            // the next draw decodes the new bytes.
            mState->Forget(at, at + step.bytes.size());
        } else {
            mState->Run(step.call);
        }
    }
    // Waits until the drawing is complete, so a caller that times the replay measures all of it.
    glFinish();
}

std::uint64_t GLPeer::Triangles() const {
    return mState->triangles;
}

Host::GXPicture GLPeer::LastDisplay() const {
    const State& s = *mState;
    Host::GXPicture picture;
    // Before the first display copy the picture comes back empty.
    if (s.display.empty()) {
        return picture;
    }
    picture.width = s.displayWidth;
    picture.height = s.displayHeight;
    picture.rgba.resize(s.display.size());
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    for (std::uint32_t y = 0; y < picture.height; ++y) {  // OpenGL reads rows bottom to top
        // With 3 rows, the picture's row 0 comes from stored row 2.
        std::memcpy(picture.rgba.data() + y * row, s.display.data() + (picture.height - 1 - y) * row, row);
    }
    return picture;
}

}  // namespace gx_gl_peer
