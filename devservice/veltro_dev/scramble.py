"""The character substitution the client reads the FTP account with (client/state/Encrypt_.cpp).

Two alphabets of the same 64 characters, eight rows of eight; a character of the first becomes
the one at the same place in the second. Keep these rows identical to the client's.
"""

FIRST = ("PKCEek-8", "JBcIyUDr", "9isQNnOz", "42G0FgL6", "HYpaum1V", "lf5XwAdh", "Mt_Sobv7", "3WTxjZqR")
SECOND = ("x4krKbyS", "gT58ClUa", "Q9mctGwI", "P0RMAqiV", "zju3oHnp", "YF2-Xs6Z", "fB7_dNL1", "hDJOveEW")

_first = "".join(FIRST)
_second = "".join(SECOND)
_forward = str.maketrans(_first, _second)
_backward = str.maketrans(_second, _first)


def encrypt(text):
    return text.translate(_forward)


def decrypt(text):
    return text.translate(_backward)
