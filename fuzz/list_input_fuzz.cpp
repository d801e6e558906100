// Fuzz target of the list-directed answer reader: the input is an answer
// file, read to its end by a cycle of reads of the kinds the dialogues make
// (texts, integers, single and double reals, mixed lists), each echoed as
// the answers of an answer file are.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run([&] {
        fuzz::write_file("answers.ans", data, size);
        io::open_answer_file("answers.ans");
        const int ch = io::ANSWER_FILE;
        int i1 = 0, i2 = 0;
        float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
        double d1 = 0.0;
        // Where the cycle starts depends on the first byte, so that every
        // kind of read meets every kind of record.
        int kind = size > 0 ? data[0] % 8 : 0;
        // Every read takes at least one record: the loop ends at the end of
        // the file, where the reader ends the run.
        for (;; kind = (kind + 1) % 8) {
            switch (kind) {
                case 0: io::read_answer_text(ch, 40); break;
                case 1: io::read_answer(ch, {&i1}); break;
                case 2: io::read_answer(ch, {&f1}); break;
                case 3: io::read_answer(ch, {&f1, &f2}); break;
                case 4: io::read_answer(ch, {&d1}); break;
                case 5: io::read_answer(ch, {&f1, &f2, &i1}); break;
                case 6: io::read_answer(ch, {&i1, &i2, &f3, &d1}); break;
                default: io::read_answer(ch, {}); break;
            }
        }
    });
    return 0;
}
