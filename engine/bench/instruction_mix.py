#!/usr/bin/env python3
"""The instruction mix of a kernel as built: executed instructions by kind
per group of four lanes (four pairs of the reaction, one element at four
directions of the far field).

    engine/bench/instruction_mix.py BENCH FILTER FUNCTION UNITS

BENCH     the reaction_bench executable
FILTER    one benchmark, run for a single iteration (e.g. 'BM_POWCOL/400/1/1/')
FUNCTION  a piece of the kernel function's name (e.g. 'reaction_avx2<true, false,')
UNITS     groups of four in one iteration (pairs / 4, evaluations / 4)

The benchmark runs once under valgrind's callgrind (with BENCH_NO_LIMIT
set, so that it forms no fraction of the limit and calls the kernel only
for its own iteration), which counts every
executed instruction by address; objdump gives the instruction at each
address.  The counts printed are the MIX table rows of reaction_bench.cpp,
which times a loop of the same kinds of instruction with no dependencies
between them.

Callgrind does not run AVX-512 code: under it the kernels' run-time choice
takes the AVX2 build (FUNCTION must name that one), and the AVX-512 builds'
limit loop issues the same rows per group of eight lanes (limit_loop.h).
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

# Kinds of instruction, as reaction_bench.cpp's loop issues them.  A memory
# source operand adds a load; a memory destination is a store.
KINDS = {
    'mul': {'vmulpd', 'vmulsd'},
    'add': {'vaddpd', 'vsubpd', 'vaddsd', 'vsubsd'},
    'sqrt': {'vsqrtpd', 'vsqrtsd'},
    'div': {'vdivpd', 'vdivsd'},
    'widen': {'vcvtps2pd', 'vcvtss2sd'},
    'narrow': {'vcvtpd2ps', 'vcvtpd2psy', 'vcvtpd2psx', 'vcvtsd2ss'},
    'logic': {'vandpd', 'vandnpd', 'vorpd', 'vxorpd', 'vpand', 'vpandn', 'vpor', 'vpxor', 'vandps', 'vxorps',
              'vorps', 'vandnps'},
    'integer': {'vpaddq', 'vpsubq', 'vpsllq', 'vpsrlq', 'vpsraq', 'vpcmpgtq', 'vpcmpeqq', 'vpsrad', 'vpsllw'},
    'compare': {'vcmppd', 'vcmpltpd', 'vcmplepd', 'vcmpnlepd', 'vcmpnltpd', 'vcmpeqpd', 'vcmpneqpd',
                'vcmpunordpd', 'vcmpordpd', 'vcmpngepd', 'vcmpngtpd'},
    'blend': {'vblendvpd', 'vpblendvb', 'vblendpd', 'vpblendd'},
    'shuffle': {'vextractf128', 'vextracti128', 'vinsertf128', 'vinserti128', 'vunpcklpd', 'vunpckhpd',
                'vpermpd', 'vpermq', 'vpermilpd', 'vshufpd', 'vperm2f128', 'vmovddup', 'vpextrq', 'vmovq',
                'vmovmskpd', 'vptest', 'vpshufd', 'vbroadcastsd', 'vpbroadcastq', 'vmovhpd', 'vmovlpd'},
    'mul_single': {'vmulps', 'vmulss'},
    'add_single': {'vaddps', 'vsubps', 'vaddss', 'vsubss'},
    'move': {'vmovapd', 'vmovupd', 'vmovaps', 'vmovups', 'vmovdqa', 'vmovdqu', 'vmovsd', 'vmovss'},
}


BROADCASTS = {'vbroadcastsd', 'vpbroadcastq', 'vmovddup'}


def kind_of(mnemonic):
    for k, names in KINDS.items():
        if mnemonic in names:
            return k
    return 'scalar'


def main():
    bench, flt, function, units = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'cg.out')
        subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=' + out, '--dump-instr=yes',
                        '--dump-line=no', '--compress-pos=no', '--compress-strings=no', bench,
                        '--benchmark_filter=' + flt, '--benchmark_min_time=0'],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, BENCH_NO_LIMIT='1'))
        counts, name, inside, skip = collections.Counter(), None, False, False
        for line in open(out):
            if line.startswith('fn='):
                name = line[3:].strip()
                inside = function in name
                continue
            if line.startswith('calls='):
                skip = True  # the next cost line is the call's inclusive cost
                continue
            m = re.match(r'^(0x[0-9a-f]+)\s+(\d+)', line)
            if m and inside:
                if skip:
                    skip = False
                    continue
                counts[int(m.group(1), 16)] += int(m.group(2))
            elif m:
                skip = False
    if not counts:
        sys.exit('no instruction of a function matching %r ran' % function)
    # The function's instructions as objdump shows them; callgrind's
    # addresses are those of the loaded image, shifted by the load base,
    # found from the function's entry (the lowest address that ran).
    dump = subprocess.run(['objdump', '-d', '-C', '--no-show-raw-insn', bench], check=True,
                          capture_output=True, text=True).stdout
    insns, here = {}, False
    for line in dump.splitlines():
        h = re.match(r'^([0-9a-f]+) <(.*)>:$', line)
        if h:
            here = function in h.group(2)
            if here and 'start' not in insns:
                insns['start'] = int(h.group(1), 16)
            continue
        m = re.match(r'^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$', line)
        if here and m:
            insns[int(m.group(1), 16)] = (m.group(2), m.group(3))
    base = min(counts) - insns['start']
    mix = collections.Counter()
    for addr, n in counts.items():
        mnemonic, operands = insns.get(addr - base, ('?', ''))
        k = kind_of(mnemonic)
        ops = operands.split('#')[0]
        parts = re.split(r',(?![^(]*\))', ops)
        memory_dest = len(parts) > 0 and '(' in parts[-1]
        memory_src = any('(' in p for p in parts[:-1])
        if k == 'move' or (k == 'shuffle' and mnemonic in BROADCASTS and memory_src):
            # A broadcast from memory is a load alone.
            k = 'store' if memory_dest else ('load' if memory_src else 'shuffle')
            mix[k] += n
            continue
        if memory_src and k in ('mul', 'add'):
            # An arithmetic instruction that reads memory: its load goes
            # with it, as the limit loop's mul_mem and add_mem issue it.
            mix[k + '_mem'] += n
            continue
        if memory_src:
            mix['load'] += n
        if memory_dest:
            mix['store'] += n
        mix[k] += n
    print('per group of four: %.1f instructions' % (sum(counts.values()) / units))
    for k in sorted(mix):
        print('  %-8s %7.2f' % (k, mix[k] / units))
    order = ['mul', 'mul_mem', 'add', 'add_mem', 'sqrt', 'div', 'widen', 'narrow', 'logic', 'integer', 'compare',
             'blend', 'shuffle', 'load', 'store', 'scalar', 'mul_single', 'add_single']
    print('MIX row: {{' + ', '.join(str(int(round(mix[k] / units))) for k in order) + '}}')


if __name__ == '__main__':
    main()
