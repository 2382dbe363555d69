#!/usr/bin/env node
// Re-creates data/names/ from the pinned @faker-js/faker release and the
// lists we wrote ourselves (lists/). Run through import.sh, which builds the
// ICU romanizer first; the output is the same byte for byte on every run with
// the same faker release and the same ICU.
//
//   node import.mjs --romanize PATH-TO-romanize [--out DIR]

import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { allLocales } from '@faker-js/faker';

const PINNED_FAKER = '10.6.0';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');

function parseArgs(argv) {
  const args = { romanize: null, out: join(repo, 'data', 'names') };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--romanize') args.romanize = argv[++i];
    else if (argv[i] === '--out') args.out = resolve(argv[++i]);
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  if (!args.romanize) throw new Error('--romanize PATH is required (see import.sh)');
  return args;
}

// --- Romanization -----------------------------------------------------------

// One ICU transliterator per source script. Arabic-script and Thai sources are
// not romanized at all: ICU drops their unwritten vowels (Arabic, Persian and
// Urdu come out as consonant skeletons, Thai as ISO 11940 letters), so those
// cultures use the Latin-script lists in lists/ instead. Kanji readings are
// not derivable either (ICU reads Han as Mandarin), so only kana names are
// taken from the Japanese locale.
const SCRIPTS = {
  latin: { id: 'Any-Latin; Latin-ASCII; Upper', post: (s) => s },
  // Han syllables come back one word each; a Chinese name is written as one
  // word ("伟宸" -> "WEICHEN", "上官" -> "SHANGGUAN"). The /Names variant reads
  // surname characters with their surname readings (单 -> SHAN, 曾 -> ZENG).
  hanSurname: { id: 'Han-Latin/Names; Latin-ASCII; Upper', post: (s) => s.replace(/ /g, '') },
  hanGiven: { id: 'Han-Latin; Latin-ASCII; Upper', post: (s) => s.replace(/ /g, '') },
  // BGN/PCGN is close to the passport spellings (Yuliya, Vasilyev); the
  // soft- and hard-sign marks it writes as apostrophes are dropped, as
  // passports drop them, and so is its middle dot before a separate letter
  // (Э after a consonant: "INKORPOR·EYTED").
  cyrillic: { id: 'Russian-Latin/BGN; Latin-ASCII; Upper', post: (s) => s.replace(/['\u00b7]/g, '') },
  // Revised Romanization letter by letter: given names come out as they are
  // usually written (JIHUN, SEOYEON); surnames come out systematic (GIM, I,
  // BAG), so the conventional surname spellings are listed first in lists/.
  hangul: { id: 'Hangul-Latin; Latin-ASCII; Upper', post: (s) => s },
  kana: { id: 'Any-Latin; Latin-ASCII; Upper', post: (s) => s },
};

const KANA_ONLY = /^[\p{Script=Hiragana}\p{Script=Katakana}\u30fc]+$/u;
const NAME_TEXT = /^[A-Z]+(?:[ '-][A-Z]+)*$/;
const ORG_TEXT = /^[A-Z0-9&.()/'-]+(?: [A-Z0-9&.()/'-]+)*$/;

function romanizeAll(helper, script, texts) {
  if (texts.length === 0) return [];
  const xlit = SCRIPTS[script];
  const res = spawnSync(helper, [xlit.id], {
    input: texts.join('\n') + '\n',
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  if (res.error) throw res.error;
  if (res.status !== 0) throw new Error(`romanize failed: ${res.stderr}`);
  const lines = res.stdout.split('\n');
  lines.pop();
  if (lines.length !== texts.length) {
    throw new Error(`romanize returned ${lines.length} lines for ${texts.length}`);
  }
  return lines.map((s) => xlit.post(s).replace(/\s+/g, ' ').trim());
}

// --- Sources ----------------------------------------------------------------

function fakerVersion() {
  const require = createRequire(import.meta.url);
  return require('@faker-js/faker/package.json').version;
}

// A faker entry is either a list or a map of lists by sex; the maps are read
// in a fixed key order so the result does not depend on object layout.
function fakerEntries(locale, section, key) {
  const data = allLocales[locale];
  if (!data) throw new Error(`faker has no locale ${locale}`);
  const value = data[section] && data[section][key];
  if (!value) throw new Error(`faker locale ${locale} has no ${section}.${key}`);
  if (Array.isArray(value)) return value.slice();
  const out = [];
  for (const sex of ['generic', 'female', 'male']) {
    if (value[sex]) out.push(...value[sex]);
  }
  for (const k of Object.keys(value)) {
    if (!['generic', 'female', 'male'].includes(k)) throw new Error(`unexpected key ${k} in ${locale}`);
  }
  return out;
}

// Our own lists: one name a line, most common first; "#" starts a comment.
function ownList(name) {
  const text = readFileSync(join(here, 'lists', name), 'utf8');
  return text
    .split('\n')
    .map((l) => l.replace(/#.*/, '').trim())
    .filter((l) => l.length > 0);
}

// 32-bit FNV-1a over the UTF-8 bytes.
function fnv1a(text) {
  let h = 0x811c9dc5;
  for (const b of Buffer.from(text, 'utf8')) {
    h ^= b;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

// --- Cultures ---------------------------------------------------------------

const own = (file) => ({ own: file });
const fk = (locale, key, script) => ({ locale, key, script });

// Countries with the share (per mille) of each culture's people living there.
const CULTURES = [
  {
    id: 1, name: 'Anglo',
    countries: [['US', 600], ['GB', 200], ['CA', 80], ['AU', 80], ['IE', 20], ['NZ', 20]],
    given: [fk('en', 'first_name', 'latin'), fk('en_AU', 'first_name', 'latin')],
    surname: [fk('en', 'last_name', 'latin'), fk('en_AU', 'last_name', 'latin')],
  },
  {
    id: 2, name: 'Arabic',
    countries: [['EG', 300], ['SA', 200], ['IQ', 150], ['MA', 120], ['JO', 80], ['AE', 80], ['LB', 70]],
    given: [own('arabic-given.txt')],
    surname: [own('arabic-surname.txt')],
  },
  {
    id: 3, name: 'Chinese',
    countries: [['CN', 850], ['TW', 80], ['HK', 40], ['SG', 30]],
    given: [fk('zh_CN', 'first_name', 'hanGiven'), fk('zh_TW', 'first_name', 'hanGiven')],
    surname: [own('chinese-surname.txt'), fk('zh_CN', 'last_name', 'hanSurname'), fk('zh_TW', 'last_name', 'hanSurname')],
  },
  {
    id: 4, name: 'Hispanic',
    countries: [['MX', 350], ['ES', 200], ['CO', 150], ['AR', 130], ['PE', 90], ['CL', 80]],
    given: [fk('es', 'first_name', 'latin'), fk('es_MX', 'first_name', 'latin')],
    surname: [fk('es', 'last_name', 'latin'), fk('es_MX', 'last_name', 'latin')],
  },
  {
    id: 5, name: 'Korean',
    countries: [['KR', 1000]],
    given: [fk('ko', 'first_name', 'hangul')],
    surname: [own('korean-surname.txt'), fk('ko', 'last_name', 'hangul')],
  },
  {
    id: 6, name: 'Russian',
    countries: [['RU', 850], ['BY', 60], ['KZ', 60], ['UA', 30]],
    given: [fk('ru', 'first_name', 'cyrillic')],
    surname: [fk('ru', 'last_name', 'cyrillic')],
  },
  {
    id: 7, name: 'French',
    countries: [['FR', 800], ['BE', 100], ['CH', 60], ['CA', 40]],
    // fr_BE is left out: three in four of its surnames are copies of the
    // English locale's (Kuphal, Aufderhar), not Belgian names.
    given: [fk('fr', 'first_name', 'latin'), fk('fr_CH', 'first_name', 'latin')],
    surname: [fk('fr', 'last_name', 'latin'), fk('fr_CH', 'last_name', 'latin')],
  },
  {
    id: 8, name: 'German',
    countries: [['DE', 800], ['AT', 120], ['CH', 80]],
    given: [fk('de', 'first_name', 'latin'), fk('de_CH', 'first_name', 'latin')],
    surname: [fk('de', 'last_name', 'latin'), fk('de_CH', 'last_name', 'latin')],
  },
  {
    id: 9, name: 'Thai',
    countries: [['TH', 1000]],
    given: [own('thai-given.txt')],
    surname: [own('thai-surname.txt')],
  },
  {
    id: 10, name: 'Indonesian',
    countries: [['ID', 1000]],
    given: [fk('id_ID', 'first_name', 'latin')],
    surname: [fk('id_ID', 'last_name', 'latin')],
  },
  {
    id: 11, name: 'Yoruban',
    countries: [['NG', 950], ['BJ', 50]],
    given: [fk('yo_NG', 'first_name', 'latin')],
    surname: [own('yoruba-surname.txt'), fk('yo_NG', 'last_name', 'latin')],
  },
  {
    id: 12, name: 'Farsi',
    countries: [['IR', 1000]],
    given: [own('farsi-given.txt')],
    surname: [own('farsi-surname.txt')],
  },
  {
    id: 13, name: 'Pakistani',
    countries: [['PK', 1000]],
    given: [own('pakistani-given.txt')],
    surname: [own('pakistani-surname.txt')],
  },
  {
    id: 14, name: 'Indian',
    countries: [['IN', 1000]],
    given: [fk('en_IN', 'first_name', 'latin')],
    surname: [own('indian-surname.txt'), fk('en_IN', 'last_name', 'latin')],
  },
  {
    id: 15, name: 'Japanese',
    countries: [['JP', 1000]],
    given: [own('japanese-given.txt'), fk('ja', 'first_name', 'kana')],
    surname: [own('japanese-surname.txt')],
  },
  {
    id: 16, name: 'Afghani',
    countries: [['AF', 1000]],
    given: [own('afghani-given.txt')],
    surname: [own('afghani-surname.txt')],
  },
  {
    id: 17, name: 'Vietnamese',
    countries: [['VN', 1000]],
    given: [fk('vi', 'first_name', 'latin')],
    surname: [own('vietnamese-surname.txt'), fk('vi', 'last_name', 'latin')],
  },
];

// Synthetic frequencies: the package carries none. The name of rank r (from
// 1) gets 1,000,000 / r people in its culture (Zipf's law with exponent 1),
// shared out over the culture's countries; every country keeps at least 1.
const ZIPF_TOP = 1000000;

// Ranked, romanized names of one culture and field. Our own lists come first
// in their written order (most common first); faker's lists are alphabetical
// and carry no frequency, so their names follow in a fixed hash order, which
// keeps rank from following the alphabet.
function rankedNames(helper, culture, sources, stats) {
  const ranked = [];
  const seen = new Set();
  const take = (text) => {
    if (!NAME_TEXT.test(text)) {
      stats.dropped.push(`${culture.name}: ${JSON.stringify(text)}`);
      return;
    }
    if (seen.has(text)) return;
    seen.add(text);
    ranked.push(text);
  };
  for (const src of sources) {
    if (src.own) {
      for (const t of romanizeAll(helper, 'latin', ownList(src.own))) {
        // Our own lists are ours to keep clean: a bad line is an error.
        if (!NAME_TEXT.test(t)) throw new Error(`lists/${src.own}: ${JSON.stringify(t)} is not a plain name`);
        take(t);
      }
      continue;
    }
    let raw = fakerEntries(src.locale, 'person', src.key);
    if (src.script === 'kana') raw = raw.filter((t) => KANA_ONLY.test(t));
    const fresh = [];
    const local = new Set();
    for (const t of romanizeAll(helper, src.script, raw)) {
      if (!NAME_TEXT.test(t)) {
        stats.dropped.push(`${culture.name}/${src.locale}: ${JSON.stringify(t)}`);
        continue;
      }
      if (seen.has(t) || local.has(t)) continue;
      local.add(t);
      fresh.push(t);
    }
    fresh.sort((a, b) => fnv1a(a) - fnv1a(b) || (a < b ? -1 : a > b ? 1 : 0));
    for (const t of fresh) take(t);
  }
  return ranked;
}

function buildNames(helper, stats) {
  const lines = ['text,field,culture,country,count'];
  for (const culture of CULTURES) {
    for (const field of ['given', 'surname']) {
      const names = rankedNames(helper, culture, culture[field], stats);
      stats.counts.push(`${culture.id} ${culture.name} ${field}: ${names.length}`);
      names.forEach((text, i) => {
        const total = Math.floor(ZIPF_TOP / (i + 1));
        for (const [country, share] of culture.countries) {
          const count = Math.max(1, Math.floor((total * share) / 1000));
          lines.push(`${text},${field},${culture.id},${country},${count}`);
        }
      });
    }
  }
  return lines.join('\n') + '\n';
}

// --- Organisation material --------------------------------------------------

// Words for synthetic company names, with the culture whose names they suit.
const ORG_WORDS = [
  { culture: 1, locale: 'en', key: 'adjective', kind: 'adjective', script: 'latin' },
  { culture: 1, locale: 'en', key: 'noun', kind: 'noun', script: 'latin' },
  { culture: 4, locale: 'es', key: 'adjective', kind: 'adjective', script: 'latin' },
  { culture: 4, locale: 'es', key: 'noun', kind: 'noun', script: 'latin' },
  { culture: 6, locale: 'ru', key: 'suffix', kind: 'noun', script: 'cyrillic' },
];

// Legal forms: faker's, by the country of their locale, then lists/legal-forms.csv.
const LEGAL_FORMS = [
  { culture: 1, country: 'US', locale: 'en', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 1, country: 'AU', locale: 'en_AU', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 4, country: 'ES', locale: 'es', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 4, country: 'MX', locale: 'es_MX', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 6, country: 'RU', locale: 'ru', key: 'legal_entity_type', position: 'prefix', script: 'cyrillic' },
  { culture: 7, country: 'FR', locale: 'fr', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 8, country: 'DE', locale: 'de', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 8, country: 'AT', locale: 'de_AT', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 8, country: 'CH', locale: 'de_CH', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 10, country: 'ID', locale: 'id_ID', key: 'prefix', position: 'prefix', script: 'latin' },
  { culture: 10, country: 'ID', locale: 'id_ID', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 11, country: 'NG', locale: 'en_NG', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 14, country: 'IN', locale: 'en_IN', key: 'legal_entity_type', position: 'suffix', script: 'latin' },
  { culture: 17, country: 'VN', locale: 'vi', key: 'prefix', position: 'prefix', script: 'latin' },
];

function checkOrg(text, what) {
  if (!ORG_TEXT.test(text)) throw new Error(`${what}: ${JSON.stringify(text)} is not usable`);
  return text;
}

function buildOrgWords(helper) {
  const lines = ['text,kind,culture'];
  const seen = new Set();
  for (const src of ORG_WORDS) {
    const raw = fakerEntries(src.locale, 'company', src.key);
    for (const t of romanizeAll(helper, src.script, raw)) {
      checkOrg(t, `${src.locale} company.${src.key}`);
      const key = `${t}|${src.kind}|${src.culture}`;
      if (seen.has(key)) continue;
      seen.add(key);
      lines.push(`${t},${src.kind},${src.culture}`);
    }
  }
  return lines.join('\n') + '\n';
}

function buildLegalForms(helper) {
  const rows = [];
  for (const src of LEGAL_FORMS) {
    const raw = fakerEntries(src.locale, 'company', src.key);
    for (const t of romanizeAll(helper, src.script, raw)) {
      rows.push([checkOrg(t, `${src.locale} company.${src.key}`), src.culture, src.country, src.position]);
    }
  }
  const ownRows = readFileSync(join(here, 'lists', 'legal-forms.csv'), 'utf8')
    .split('\n')
    .map((l) => l.replace(/#.*/, '').trim())
    .filter((l) => l.length > 0)
    .map((l) => l.split(',').map((f) => f.trim()));
  const texts = romanizeAll(helper, 'latin', ownRows.map((r) => r[0]));
  ownRows.forEach((r, i) => {
    if (r.length !== 4 || !['prefix', 'suffix'].includes(r[3]) || !/^[A-Z]{2}$/.test(r[2])) {
      throw new Error(`lists/legal-forms.csv: bad row ${r.join(',')}`);
    }
    rows.push([checkOrg(texts[i], 'lists/legal-forms.csv'), Number(r[1]), r[2], r[3]]);
  });
  const lines = ['text,culture,country,position'];
  const seen = new Set();
  for (const r of rows) {
    const key = r.join('|');
    if (seen.has(key)) continue;
    seen.add(key);
    lines.push(r.join(','));
  }
  return lines.join('\n') + '\n';
}

// --- Main -------------------------------------------------------------------

function main() {
  const args = parseArgs(process.argv.slice(2));
  const version = fakerVersion();
  if (version !== PINNED_FAKER) {
    throw new Error(`@faker-js/faker ${version} installed, ${PINNED_FAKER} pinned: run npm ci`);
  }
  const helper = resolve(args.romanize);
  const stats = { dropped: [], counts: [] };
  mkdirSync(args.out, { recursive: true });
  writeFileSync(join(args.out, 'names.csv'), buildNames(helper, stats));
  writeFileSync(join(args.out, 'org_words.csv'), buildOrgWords(helper));
  writeFileSync(join(args.out, 'org_legal_forms.csv'), buildLegalForms(helper));
  const require = createRequire(import.meta.url);
  const fakerDir = dirname(require.resolve('@faker-js/faker/package.json'));
  copyFileSync(join(fakerDir, 'LICENSE'), join(args.out, 'LICENSE-faker'));
  for (const line of stats.counts) console.log(line);
  if (stats.dropped.length) {
    console.log(`dropped ${stats.dropped.length} names that do not romanize to plain letters:`);
    for (const line of stats.dropped) console.log(`  ${line}`);
  }
}

try {
  main();
} catch (e) {
  console.error(`import: ${e.message}`);
  process.exit(1);
}
