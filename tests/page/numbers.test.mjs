import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatNumber } from '../../frontend/assets/js/ui/numbers.js';

// The page writes numbers out itself; they must read as Intl's Indonesian
// format does (node carries the full locale data).
test('numbers read as the Indonesian format', () => {
  const values = [0, 7, 60, 999, 1000, 1234, 12345, 999999, 2345678, 1234567890, -5, -1234, 0.04, 0.05, 1.25, 12.3456, 999.96, 1023.9, -0.04, -2.75];
  for (const digits of [0, 1, 2]) {
    const intl = new Intl.NumberFormat('id-ID', { maximumFractionDigits: digits });
    for (const value of values) assert.equal(formatNumber(value, digits), intl.format(value).replace('\u2212', '-'), `${value}, ${digits} decimals`);
  }
  assert.equal(formatNumber('1500'), '1.500');
  assert.equal(formatNumber('abc'), 'NaN');
});
