// Fuzzes the byte reader and buffer over outside bytes: the first byte seeds a script of typed and
// wrapped reads; every refusal must be the out-of-bounds exception with the position kept.
#include <cstdint>
#include <cstdlib>

#include "KXUtility/KXDataBuffer.h"
#include "KXUtility/KXDataReader.h"
#include "support/NSData.h"
#include "support/NSException.h"
#include "support/NSObject.h"

// Runs up to 64 reads on a reader and a buffer over the same bytes, both keeping their positions
// from step to step. The first byte seeds a generator whose bits pick each operation. A broken
// position rule aborts, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    AutoreleasePool pool;
    NSData* bytes = NSData::dataWithBytes(data + 1, size - 1);
    KXDataReader* r = KXDataReader::readerWithData(bytes);
    KXDataBuffer* b = KXDataBuffer::bufferWithData(bytes);
    uint32_t script = data[0];
    for (int step = 0; step < 64 && r->position() <= bytes->length(); ++step) {
        const uint32_t before = r->position();
        const uint32_t bufferBefore = b->position();
        try {
            // Each step takes two bits: a first byte of 6 gives 6 & 3 = 2, a bool read.
            switch ((script >> (2 * (step % 4))) & 3) {
                case 0: { int32_t v; r->readInt(&v); b->readInteger(); break; }
                // Ten returned bytes must move the reader by 14, prefix included; the buffer stays
                // put.
                case 1: { NSData* d = r->readWrappedData(); if (r->position() != before + 4 + d->length()) std::abort(); break; }
                case 2: { bool v; r->readBool(&v); b->readByte(); break; }
                default: { r->readData(step); b->readData(uint32_t(step)); break; }
            }
        } catch (const NSException& e) {
            if (e.name() != kKXDataOutOfBoundsException) std::abort();
            // A wrapped read may be refused with its 4-byte prefix already consumed.
            if (r->position() != before && r->position() != before + 4) std::abort();
            if (b->position() != bufferBefore) std::abort();
            // Leaves the loop; a refusal at before + 4 goes on to the next step.
            if (r->position() == before) break;
        }
        if (r->position() > bytes->length() || b->position() > b->getLength()) std::abort();
        script = script * 1103515245u + 12345u;
    }
    return 0;
}
