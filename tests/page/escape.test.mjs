import { test } from 'node:test';
import assert from 'node:assert/strict';
import { escapeHtml } from '../../frontend/assets/js/ui/escape.js';

test('escapeHtml', async (t) => {
  const cases = [
    ['undefined gives empty text', undefined, ''],
    ['null gives empty text', null, ''],
    ['false gives empty text', false, ''],
    ['the number 0 gives empty text', 0, ''],
    ['empty text stays empty', '', ''],
    ['other numbers become text', 42, '42'],
    ['plain text is unchanged', 'Budi Santoso', 'Budi Santoso'],
    ['ampersand and apostrophe', "Sekolah A & B's", 'Sekolah A &amp; B&#039;s'],
    ['an existing entity is escaped again', '&amp;', '&amp;amp;'],
    ['markup characters and double quote', '<b class="x">', '&lt;b class=&quot;x&quot;&gt;'],
  ];
  for (const [name, input, expected] of cases) {
    await t.test(name, () => assert.equal(escapeHtml(input), expected));
  }
});
