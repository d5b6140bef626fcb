"""The password digest the client sends (client/digest/Md5Encrypt.cpp): MD5 over words built from
each character's code page 936 code as a signed 16-bit value, so a double-byte character takes one
position with its code sign-extended. For ASCII text it is the plain MD5 of the text."""
import math

_SHIFTS = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
_CONSTANTS = [int(abs(math.sin(i + 1)) * 2 ** 32) & 0xFFFFFFFF for i in range(64)]
_MASK = 0xFFFFFFFF


def _codes(text):
    """Signed 16-bit code page 936 codes, one per UTF-16 unit ("?" for what the code page lacks)."""
    for ch in text:
        if ord(ch) > 0xFFFF:  # two surrogate units, neither of which the code page holds
            yield 63
            yield 63
            continue
        try:
            b = ch.encode("gbk")
        except UnicodeEncodeError:
            yield 63
            continue
        if len(b) == 1:
            yield b[0]
        else:
            code = b[0] * 256 + b[1]
            yield code - 0x10000 if code >= 0x8000 else code


def _digest_words(words):
    a0, b0, c0, d0 = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476
    for start in range(0, len(words), 16):
        m = words[start:start + 16]
        a, b, c, d = a0, b0, c0, d0
        for i in range(64):
            if i < 16:
                f, g = (b & c) | (~b & d), i
            elif i < 32:
                f, g = (d & b) | (~d & c), (5 * i + 1) % 16
            elif i < 48:
                f, g = b ^ c ^ d, (3 * i + 5) % 16
            else:
                f, g = c ^ (b | ~d), (7 * i) % 16
            f = (f + a + _CONSTANTS[i] + m[g]) & _MASK
            a, d, c = d, c, b
            b = (b + (((f << _SHIFTS[i]) | (f >> (32 - _SHIFTS[i]))) & _MASK)) & _MASK
        a0, b0, c0, d0 = (a0 + a) & _MASK, (b0 + b) & _MASK, (c0 + c) & _MASK, (d0 + d) & _MASK
    return a0, b0, c0, d0


def _hex(word):
    return word.to_bytes(4, "little").hex()


def md5(text, bit=16):
    """bit 32: 32 upper-case hex digits; bit 16: characters 9-24 in lower case; else ""."""
    if bit not in (16, 32):
        return ""
    codes = list(_codes(text))
    n = len(codes)
    count = ((n + 8) // 64 + 1) * 16
    words = [0] * count
    for k, code in enumerate(codes):
        words[k // 4] |= ((code & _MASK) << (8 * (k % 4))) & _MASK
    words[n // 4] |= 0x80 << (8 * (n % 4))
    words[count - 2] = (n * 8) & _MASK
    words[count - 1] = n >> 29
    a, b, c, d = _digest_words(words)
    if bit == 32:
        return (_hex(a) + _hex(b) + _hex(c) + _hex(d)).upper()
    return _hex(b) + _hex(c)
