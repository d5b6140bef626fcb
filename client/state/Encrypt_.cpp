/*
 * Substitutes characters through lookup tables built from two parallel alphabets. Encrypt and
 * Decrypt share the same pass and differ only in which alphabet is the source, so each undoes the
 * other.
 */
#include "client/state/Encrypt_.h"

#include <array>

namespace {

// Keep in step with devservice/veltro_dev/scramble.py.
constexpr const char* kFirst[8] = {
    "PKCEek-8", "JBcIyUDr", "9isQNnOz", "42G0FgL6", "HYpaum1V", "lf5XwAdh", "Mt_Sobv7", "3WTxjZqR",
};
constexpr const char* kSecond[8] = {
    "x4krKbyS", "gT58ClUa", "Q9mctGwI", "P0RMAqiV", "zju3oHnp", "YF2-Xs6Z", "fB7_dNL1", "hDJOveEW",
};

// ASCII lookup from one alphabet to the other; 0 for characters outside the 64.
struct Table {
  // The braces zero every entry, and substitute relies on that 0 to recognise characters without a
  // counterpart.
  std::array<char, 128> map{};
  Table(const char* const (&from)[8], const char* const (&to)[8]) {
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) map[std::size_t(from[row][col])] = to[row][col];
    }
  }
};

QString substitute(const QString& text, const Table& table) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    // The bound is tested first because a UTF-16 unit can exceed the table's 128 entries.
    if (u < 128 && table.map[u]) c = QLatin1Char(table.map[u]);
  }
  return out;
}

QString joined(const char* const (&rows)[8]) {
  QString all;
  for (const char* row : rows) all += QLatin1String(row);
  return all;
}

}  // namespace

namespace Encrypt_ {

QString Encrypt(const QString& text) {
  // Built once, on the first call, then only read.
  static const Table forward(kFirst, kSecond);
  return substitute(text, forward);
}

QString Decrypt(const QString& text) {
  static const Table backward(kSecond, kFirst);
  return substitute(text, backward);
}

QString firstAlphabet() { return joined(kFirst); }
QString secondAlphabet() { return joined(kSecond); }

}  // namespace Encrypt_
