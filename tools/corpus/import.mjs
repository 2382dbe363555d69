#!/usr/bin/env node
// Re-creates data/names/ from the dataset of popular names by country
// (data/names/popular-names-by-country), the lists we wrote ourselves
// (lists/) and the pinned @faker-js/faker release. Run through import.sh,
// which builds the ICU romanizer first; the output is the same byte for byte
// on every run with the same inputs and the same ICU. How counts are made:
// data/names/README.md.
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

// --- Cultures ---------------------------------------------------------------

const own = (file) => ({ own: file });
const fk = (locale, key, script) => ({ locale, key, script });

// The countries of each culture, with the percent of each country's people
// whose names the culture's lists describe. Our own lists and the package's
// lists are spread over these countries; the dataset's names stand in the
// country they were counted in (DATASET_CULTURES).
const CULTURES = [
  {
    id: 1, name: 'Anglo',
    countries: [['US', 70], ['GB', 85], ['CA', 70], ['AU', 80], ['IE', 90], ['NZ', 75]],
    given: [own('anglo-given.txt'), fk('en', 'first_name', 'latin'), fk('en_AU', 'first_name', 'latin')],
    surname: [own('anglo-surname.txt'), fk('en', 'last_name', 'latin'), fk('en_AU', 'last_name', 'latin')],
  },
  {
    id: 2, name: 'Arabic',
    countries: [['EG', 95], ['SA', 80], ['IQ', 75], ['MA', 95], ['JO', 95], ['AE', 40], ['LB', 90]],
    given: [own('arabic-given.txt')],
    surname: [own('arabic-surname.txt')],
  },
  {
    id: 3, name: 'Chinese',
    countries: [['CN', 92], ['TW', 95], ['HK', 92], ['SG', 75]],
    given: [own('chinese-given.txt'), fk('zh_CN', 'first_name', 'hanGiven'), fk('zh_TW', 'first_name', 'hanGiven')],
    surname: [own('chinese-surname.txt'), fk('zh_CN', 'last_name', 'hanSurname'), fk('zh_TW', 'last_name', 'hanSurname')],
  },
  {
    id: 4, name: 'Hispanic',
    countries: [['MX', 95], ['ES', 95], ['CO', 95], ['AR', 95], ['PE', 90], ['CL', 95]],
    given: [own('hispanic-given.txt'), fk('es', 'first_name', 'latin'), fk('es_MX', 'first_name', 'latin')],
    surname: [own('hispanic-surname.txt'), fk('es', 'last_name', 'latin'), fk('es_MX', 'last_name', 'latin')],
  },
  {
    id: 5, name: 'Korean',
    countries: [['KR', 100]],
    given: [own('korean-given.txt'), fk('ko', 'first_name', 'hangul')],
    surname: [own('korean-surname.txt'), fk('ko', 'last_name', 'hangul')],
  },
  {
    id: 6, name: 'Russian',
    countries: [['RU', 85], ['BY', 60], ['KZ', 20], ['UA', 30]],
    given: [own('russian-given.txt'), fk('ru', 'first_name', 'cyrillic')],
    surname: [own('russian-surname.txt'), fk('ru', 'last_name', 'cyrillic')],
  },
  {
    id: 7, name: 'French',
    countries: [['FR', 90], ['BE', 40], ['CH', 23], ['CA', 22]],
    // fr_BE is left out: three in four of its surnames are copies of the
    // English locale's (Kuphal, Aufderhar), not Belgian names.
    given: [own('french-given.txt'), fk('fr', 'first_name', 'latin'), fk('fr_CH', 'first_name', 'latin')],
    surname: [own('french-surname.txt'), fk('fr', 'last_name', 'latin'), fk('fr_CH', 'last_name', 'latin')],
  },
  {
    id: 8, name: 'German',
    countries: [['DE', 90], ['AT', 95], ['CH', 65]],
    given: [own('german-given.txt'), fk('de', 'first_name', 'latin'), fk('de_CH', 'first_name', 'latin')],
    surname: [own('german-surname.txt'), fk('de', 'last_name', 'latin'), fk('de_CH', 'last_name', 'latin')],
  },
  {
    id: 9, name: 'Thai',
    countries: [['TH', 100]],
    given: [own('thai-given.txt')],
    surname: [own('thai-surname.txt')],
  },
  {
    id: 10, name: 'Indonesian',
    countries: [['ID', 100]],
    given: [own('indonesian-given.txt'), fk('id_ID', 'first_name', 'latin')],
    surname: [own('indonesian-surname.txt'), fk('id_ID', 'last_name', 'latin')],
  },
  {
    id: 11, name: 'Yoruban',
    countries: [['NG', 20], ['BJ', 12]],
    given: [own('yoruba-given.txt'), fk('yo_NG', 'first_name', 'latin')],
    surname: [own('yoruba-surname.txt'), fk('yo_NG', 'last_name', 'latin')],
  },
  {
    id: 12, name: 'Farsi',
    countries: [['IR', 70]],
    given: [own('farsi-given.txt')],
    surname: [own('farsi-surname.txt')],
  },
  {
    id: 13, name: 'Pakistani',
    countries: [['PK', 100]],
    given: [own('pakistani-given.txt')],
    surname: [own('pakistani-surname.txt')],
  },
  {
    id: 14, name: 'Indian',
    countries: [['IN', 100]],
    given: [own('indian-given.txt'), fk('en_IN', 'first_name', 'latin')],
    surname: [own('indian-surname.txt'), fk('en_IN', 'last_name', 'latin')],
  },
  {
    id: 15, name: 'Japanese',
    countries: [['JP', 100]],
    given: [own('japanese-given.txt'), fk('ja', 'first_name', 'kana')],
    surname: [own('japanese-surname.txt')],
  },
  {
    id: 16, name: 'Afghani',
    countries: [['AF', 100]],
    given: [own('afghani-given.txt')],
    surname: [own('afghani-surname.txt')],
  },
  {
    id: 17, name: 'Vietnamese',
    countries: [['VN', 100]],
    given: [own('vietnamese-given.txt'), fk('vi', 'first_name', 'latin')],
    surname: [own('vietnamese-surname.txt'), fk('vi', 'last_name', 'latin')],
  },
];

// Names of peoples that none of the 17 cultures describes, written by us for
// the name data (culture 0: names_other.csv).
const OTHER_PEOPLES = [
  {
    id: 0, name: 'Turkish',
    countries: [['TR', 85], ['CY', 20]],
    given: [own('turkish-given.txt')],
    surname: [own('turkish-surname.txt')],
  },
  {
    id: 0, name: 'Greek',
    countries: [['GR', 95], ['CY', 75]],
    given: [own('greek-given.txt')],
    surname: [own('greek-surname.txt')],
  },
  {
    id: 0, name: 'Hebrew',
    countries: [['IL', 75]],
    given: [own('hebrew-given.txt')],
    surname: [own('hebrew-surname.txt')],
  },
  {
    id: 0, name: 'Armenian',
    countries: [['AM', 98]],
    given: [own('armenian-given.txt')],
    surname: [own('armenian-surname.txt')],
  },
  {
    id: 0, name: 'Georgian',
    countries: [['GE', 85]],
    given: [own('georgian-given.txt')],
    surname: [own('georgian-surname.txt')],
  },
];

// --- Counts -----------------------------------------------------------------

// A name of rank r (from 1) among the names of a field is borne by
// people x TOP_SHARE / sqrt(r): the most common surname or given name of a
// country is borne by about one person in 125 (the dataset's counted
// surname lists put it between 0.4 % and 1.6 % of the people, and their
// counts fall as about the square root of the rank). A name of a list
// without an order counts as one of rank MEMBERSHIP_RANK would: the list
// says that people bear it, not how many.
const TOP_SHARE = 0.008;
const MEMBERSHIP_RANK = 1000;

function rankCount(people, rank) {
  return Math.max(1, Math.floor((people * TOP_SHARE) / Math.sqrt(rank)));
}

function readPopulations() {
  const out = new Map();
  for (const line of ownList('populations.csv')) {
    const [code, people] = line.split(',').map((f) => f.trim());
    if (!/^[A-Z]{2}$/.test(code) || !/^[1-9][0-9]*$/.test(people)) {
      throw new Error(`lists/populations.csv: bad row ${line}`);
    }
    out.set(code, Number(people));
  }
  return out;
}

function population(populations, code) {
  const people = populations.get(code);
  if (!people) throw new Error(`lists/populations.csv has no population for ${code}`);
  return people;
}

// Every name's count by field and country. A count of people from the
// dataset stands for the country alone; otherwise every source that has the
// name there gives an estimate and the largest estimate of each culture is
// kept (estimates of two cultures that share a country add up in the image).
class NameTable {
  constructor() {
    this.entries = new Map();  // text|field|country: {text, field, country, real, realCulture, estimates}
    this.held = new Set();  // texts held out of the checks' way (heldOut)
    this.refused = new Map();  // held text: the sources that brought it anyway
  }
  // Texts that no source may bring into the name data.
  hold(texts) {
    for (const t of texts) this.held.add(t);
  }
  // False (and the source noted) for a held-out text.
  takes(text, source) {
    if (!this.held.has(text)) return true;
    if (!this.refused.has(text)) this.refused.set(text, new Set());
    this.refused.get(text).add(source);
    return false;
  }
  entry(text, field, country) {
    const key = `${text}|${field}|${country}`;
    let e = this.entries.get(key);
    if (!e) {
      e = { text, field, country, real: 0, realCulture: 0, estimates: new Map() };
      this.entries.set(key, e);
    }
    return e;
  }
  addReal(text, field, country, culture, count) {
    const e = this.entry(text, field, country);
    if (e.real > 0 && e.realCulture !== culture) {
      throw new Error(`${text} ${field} ${country}: counted for cultures ${e.realCulture} and ${culture}`);
    }
    e.real += count;
    e.realCulture = culture;
  }
  addEstimate(text, field, country, culture, count) {
    const e = this.entry(text, field, country);
    e.estimates.set(culture, Math.max(e.estimates.get(culture) || 0, count));
  }
  // Rows {text, field, culture, country, count}.
  rows() {
    const out = [];
    for (const e of this.entries.values()) {
      if (e.real > 0) {
        out.push({ text: e.text, field: e.field, culture: e.realCulture, country: e.country, count: e.real });
        continue;
      }
      for (const [culture, count] of e.estimates) {
        out.push({ text: e.text, field: e.field, culture, country: e.country, count });
      }
    }
    return out;
  }
}

// --- The dataset of popular names by country --------------------------------

const DATASET = join(repo, 'data', 'names', 'popular-names-by-country');

// RFC 4180 fields; a byte-order mark before the header is dropped.
function readCsv(path) {
  const text = readFileSync(path, 'utf8').replace(/^\ufeff/, '');
  const records = [];
  let record = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c !== '"') field += c;
      else if (text[i + 1] === '"') {
        field += '"';
        i++;
      } else quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === ',') {
      record.push(field);
      field = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      record.push(field);
      records.push(record);
      record = [];
      field = '';
    } else field += c;
  }
  if (field !== '' || record.length) {
    record.push(field);
    records.push(record);
  }
  const header = records.shift();
  return records
    .filter((r) => !(r.length === 1 && r[0] === ''))
    .map((r, i) => {
      if (r.length !== header.length) throw new Error(`${path}:${i + 2}: ${r.length} fields, ${header.length} expected`);
      return Object.fromEntries(header.map((h, k) => [h, r[k]]));
    });
}

// Countries the image numbers under another code: Serbia, Montenegro and
// Kosovo under Yugoslavia, Slovakia under Czechoslovakia (which the culture
// analysis counts as the Czech Republic), the Faroe Islands under Denmark,
// the Crown Dependencies under Great Britain. Ranks become people with the
// country's own population.
const IMAGE_COUNTRY = { RS: 'YU', ME: 'YU', XK: 'YU', SK: 'CS', FO: 'DK', GG: 'GB', JE: 'GB', IM: 'GB' };

// The culture of the dataset's names by country: the countries whose people
// the culture's names describe (Nigeria's names are not all Yoruba ones, so
// Nigeria is not among them); other countries' names go to the name data
// without a culture. Names of groups that the country's culture does not
// describe go without one too.
const DATASET_CULTURES = new Map([
  ...['US', 'GB', 'GG', 'JE', 'IM', 'AU', 'IE', 'NZ', 'CA', 'JM'].map((c) => [c, 1]),
  ...['EG', 'SA', 'IQ', 'MA', 'JO', 'AE', 'LB', 'DZ', 'TN', 'LY', 'KW', 'SY', 'YE', 'OM', 'QA', 'BH'].map((c) => [c, 2]),
  ...['CN', 'TW', 'HK', 'SG'].map((c) => [c, 3]),
  ...['MX', 'ES', 'CO', 'AR', 'PE', 'CL', 'VE', 'EC', 'BO', 'PY', 'UY', 'CR', 'SV', 'GT', 'HN', 'NI', 'PA', 'CU', 'DO', 'PR']
    .map((c) => [c, 4]),
  ['KR', 5],
  ...['RU', 'BY', 'UA'].map((c) => [c, 6]),
  ['FR', 7],
  ...['DE', 'AT', 'CH', 'LI'].map((c) => [c, 8]),
  ['TH', 9],
  ['ID', 10],
  ['IR', 12],
  ['PK', 13],
  ['IN', 14],
  ['JP', 15],
  ['AF', 16],
  ['VN', 17],
]);

function givenNameCulture(r) {
  // Quebec's names are French; Canada's others English.
  if (r.Country === 'CA') return r.Region === 'Québec' ? 7 : 1;
  // Maori names, the names of Egypt's Copts, of the Basque Country and
  // Catalonia, of the Kama region (Tatar).
  if (r.Country === 'NZ' && r.Population === 'Māori') return 0;
  if (r.Country === 'EG' && r.Population === 'Coptic Christians') return 0;
  if (r.Country === 'ES' && (r.Region === 'Basque Country' || r.Region === 'Catalonia')) return 0;
  if (r.Country === 'RU' && r.Region === 'Kama region') return 0;
  return DATASET_CULTURES.get(r.Country) || 0;
}

function surnameCulture(r) {
  // Canada's list mixes English and French surnames (SMITH, TREMBLAY).
  if (r.Country === 'CA') return 0;
  return DATASET_CULTURES.get(r.Country) || 0;
}

// The percent of a country's people that a given-name list of one of its
// regions or communities describes (from common knowledge, rounded): a
// list stands for its own people only. Other lists describe the country.
const GROUP_PERCENT = new Map([
  ['AT|Vienna', 22], ['CA|Québec', 22], ['AE|Dubai', 35], ['EG|Coptic Christians', 10],
  ['ES|Basque Country', 5], ['ES|Catalonia', 17], ['ES|Excluding Basque Country & Catalonia', 78],
  ['FI|Babies born among Finnish speakers', 87],
  ['GB|England', 84], ['GB|Wales', 5], ['GB|Northern Ireland', 3], ['GB|Scotland', 8],
  ['IL|Christian Arab boys', 2], ['IL|Christian Arab girls', 2], ['IL|Druze boys', 2], ['IL|Druze girls', 2],
  ['IL|Muslim boys', 18], ['IL|Muslim girls', 18], ['IL|Jewish boys', 74], ['IL|Jewish girls', 74],
  ['NZ|Māori', 17], ['RU|Kama region', 3], ['RU|Moscow', 9],
]);

function groupPercent(r) {
  const region = GROUP_PERCENT.get(`${r.Country}|${r.Region}`);
  if (region !== undefined) return region;
  const people = GROUP_PERCENT.get(`${r.Country}|${r.Population}`);
  return people === undefined ? 100 : people;
}

// Plain errors of the dataset, mended on reading: its counted list for El
// Salvador is Sweden's (ANDERSSON, JOHANSSON); four Cambodian romanizations
// are English glosses, two Jamaican given names lost their first letters.
const NOT_NAMES = new Set(['KH|Bird', 'KH|Droplets', 'KH|Khmer', 'KH|means', 'JM|thaniel', 'JM|than']);

// A country's counts are numbers of people when its most common surname is
// borne by at least one in 10,000 of its people; the Italian list's counts
// (ROSSI 60) are not, so its ranks are used instead.
const LEAST_TOP_SHARE = 0.0001;

// The held-out part of the dataset: the names whose romanized text (as the
// corpus writes it) hashes to remainder 1 of 10 by 32-bit FNV-1a. They stay
// out of every file written here, whichever source brings them (the dataset,
// our lists, the package), and so do their native forms; held_out.csv lists
// them for the check sets of tests/data/eval, which are drawn from it. The
// classifier's check holds back remainder 0 of what remains, so the two
// parts never meet.
const HELD_OUT_MODULUS = 10;
const HELD_OUT_REMAINDER = 1;

function fnv1a(text) {
  let h = 0x811c9dc5;
  for (const b of Buffer.from(text, 'utf8')) {
    h ^= b;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

function heldOut(text) {
  return fnv1a(text) % HELD_OUT_MODULUS === HELD_OUT_REMAINDER;
}

// Romanized spellings of one row: "Huỳnh/Hoàng" is two, blanks that are not
// spaces are trimmed.
function spellings(romanized) {
  return romanized
    .split('/')
    .map((s) => s.replace(/[\s\u00a0]+/g, ' ').trim())
    .filter((s) => s.length > 0);
}

// Reads both files of the dataset into `table`; returns what the error
// checks need (texts by field, by culture) and the native forms.
function importDataset(helper, populations, table, stats) {
  // {code, field, culture, rank (0: unranked), count (0: none), percent of the
  // people the list describes, group of the rank, native, spelling}
  const rows = [];
  const forenames = readCsv(join(DATASET, 'common-forenames-by-country.csv'));
  const surnames = readCsv(join(DATASET, 'common-surnames-by-country.csv'));
  for (const r of forenames) {
    for (const s of spellings(r['Romanized Name'])) {
      if (NOT_NAMES.has(`${r.Country}|${s}`)) continue;
      rows.push({
        code: r.Country, field: 'given', culture: givenNameCulture(r), rank: Number(r.Index), count: 0,
        percent: groupPercent(r),
        group: `${r['Country Group']}|${r.Region}|${r.Population}|${r.Year}|${r.Gender}`,
        native: r['Localized Name'].trim(), spelling: s,
      });
    }
  }
  for (const r of surnames) {
    let code = r.Country;
    if (code === 'SV' && r.Count !== '') code = 'SE';
    const culture = code === 'SE' ? 0 : surnameCulture(r);
    for (const s of spellings(r['Romanized Name'])) {
      if (NOT_NAMES.has(`${code}|${s}`)) continue;
      rows.push({
        code, field: 'surname', culture, rank: r.Rank === '' ? 0 : Number(r.Rank), percent: 100,
        count: r.Count === '' ? 0 : Number(r.Count), group: code, native: r['Localized Name'].trim(), spelling: s,
      });
    }
  }
  const texts = romanizeAll(helper, 'latin', rows.map((r) => r.spelling));
  const kept = [];
  const held = [];
  rows.forEach((r, i) => {
    r.text = texts[i];
    // One letter reads as an initial to the parser and the filter.
    if (!NAME_TEXT.test(r.text) || r.text.length < 2) {
      stats.dropped.push(`dataset ${r.code}: ${JSON.stringify(r.spelling)}`);
      return;
    }
    (heldOut(r.text) ? held : kept).push(r);
  });
  // From here on the held-out names are as if the dataset lacked them: they
  // take no share of a rank's people and no place among the native forms.
  table.hold(held.map((r) => r.text));
  const heldNatives = new Set(held.map((r) => r.native.normalize('NFC')).filter((n) => n !== ''));

  // Which countries' counts are people.
  const top = new Map();
  for (const r of kept) {
    if (r.field === 'surname' && r.count > 0) top.set(r.code, Math.max(top.get(r.code) || 0, r.count));
  }
  const counted = new Set();
  for (const [code, count] of top) {
    if (count >= population(populations, code) * LEAST_TOP_SHARE) counted.add(code);
    else stats.notes.push(`dataset ${code}: counts are not people (top ${count}), ranks used`);
  }

  // The spellings of one rank (and count) share its people: TW lists CHEN,
  // CH'EN, CAN, CHAN ... for rank 1, all with the count of rank 1. Two names
  // of one rank with counts of their own keep them.
  const rankKey = (r) => `${r.code}|${r.field}|${r.group}|${r.rank}|${r.count}`;
  const spellingsOfRank = new Map();
  for (const r of kept) {
    if (r.rank === 0) continue;
    const key = rankKey(r);
    if (!spellingsOfRank.has(key)) spellingsOfRank.set(key, new Set());
    spellingsOfRank.get(key).add(r.text);
  }
  const done = new Set();
  for (const r of kept) {
    const once = `${rankKey(r)}|${r.text}`;
    if (done.has(once)) continue;  // the same spelling twice in one rank
    done.add(once);
    const country = IMAGE_COUNTRY[r.code] || r.code;
    const people = (population(populations, r.code) * r.percent) / 100;
    if (r.field === 'surname' && r.count > 0 && counted.has(r.code)) {
      const shared = spellingsOfRank.get(rankKey(r)).size;
      table.addReal(r.text, r.field, country, r.culture, Math.max(1, Math.floor(r.count / shared)));
    } else if (r.rank > 0) {
      const shared = spellingsOfRank.get(rankKey(r)).size;
      table.addEstimate(r.text, r.field, country, r.culture, Math.max(1, Math.floor(rankCount(people, r.rank) / shared)));
    } else {
      table.addEstimate(r.text, r.field, country, r.culture, rankCount(people, MEMBERSHIP_RANK));
    }
  }

  // Native forms: the dataset's own spelling wherever it is not the plain
  // romanized text.
  const natives = new Map();
  for (const r of kept) {
    const native = r.native.normalize('NFC');
    if (native === '' || native.toUpperCase() === r.text || native.includes(',')) continue;
    // A native form that also spells a held-out name goes with it.
    if (heldNatives.has(native)) continue;
    const key = `${native}|${r.text}|${r.field}|${IMAGE_COUNTRY[r.code] || r.code}`;
    natives.set(key, { native, text: r.text, field: r.field, country: IMAGE_COUNTRY[r.code] || r.code });
  }

  const real = { given: new Set(), surname: new Set(), surnameOf: new Map(), givenOf: new Map() };
  for (const r of kept) {
    real[r.field].add(r.text);
    const byCulture = r.field === 'given' ? real.givenOf : real.surnameOf;
    if (!byCulture.has(r.culture)) byCulture.set(r.culture, new Set());
    byCulture.get(r.culture).add(r.text);
  }
  return { real, natives: [...natives.values()], held };
}

// --- Lists ------------------------------------------------------------------

// The romanized names of one source, in their order, plain names only.
function sourceNames(helper, culture, src, stats) {
  if (src.own) {
    return romanizeAll(helper, 'latin', ownList(src.own)).map((t) => {
      // Our own lists are ours to keep clean: a bad line is an error.
      if (!NAME_TEXT.test(t)) throw new Error(`lists/${src.own}: ${JSON.stringify(t)} is not a plain name`);
      return t;
    });
  }
  let raw = fakerEntries(src.locale, 'person', src.key);
  if (src.script === 'kana') raw = raw.filter((t) => KANA_ONLY.test(t));
  const out = [];
  for (const t of romanizeAll(helper, src.script, raw)) {
    if (!NAME_TEXT.test(t)) {
      stats.dropped.push(`${culture.name}/${src.locale}: ${JSON.stringify(t)}`);
      continue;
    }
    out.push(t);
  }
  return out;
}

// A package name in the wrong field: the dataset has it as a surname of the
// culture, nowhere as a given name, and our own given names of the culture
// do not hold it either (BROWN among the English given names); or the
// reverse. The dataset's given names are the most popular ones only, so our
// lists vouch for the older ones (MICHEL, LAURENT).
function misfiled(text, field, culture, real, ownNames) {
  const dataset = field === 'given' ? real.surnameOf.get(culture) : real.givenOf.get(culture);
  if (!dataset || !dataset.has(text)) return false;
  return !real[field].has(text) && !ownNames[field].has(text);
}

function addLists(helper, populations, table, real, peoples, stats) {
  for (const culture of peoples) {
    // Our own names of each field, read first: they vouch for package names.
    const ownNames = { given: new Set(), surname: new Set() };
    const read = new Map();
    for (const field of ['given', 'surname']) {
      for (const src of culture[field]) {
        const list = [...new Set(sourceNames(helper, culture, src, stats))];
        read.set(src, list);
        if (src.own) for (const t of list) ownNames[field].add(t);
      }
    }
    for (const field of ['given', 'surname']) {
      const names = new Set();
      for (const src of culture[field]) {
        read.get(src).forEach((text, i) => {
          if (!table.takes(text, src.own ? `lists/${src.own}` : `faker ${src.locale}`)) return;
          if (!src.own && misfiled(text, field, culture.id, real, ownNames)) {
            stats.misfiled.push(`${culture.name} ${field} (${src.locale}): ${text}`);
            return;
          }
          names.add(text);
          for (const [country, percent] of culture.countries) {
            const people = (population(populations, country) * percent) / 100;
            const rank = src.own ? i + 1 : MEMBERSHIP_RANK;
            table.addEstimate(text, field, country, culture.id, rankCount(people, rank));
          }
        });
      }
      stats.counts.push(`${culture.id} ${culture.name} ${field}: ${names.size} names from the lists`);
    }
  }
}

const byText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// names.csv: the rows of the 17 cultures, by culture, field (given names
// first), the name's people over all its countries (most first), text and
// country. names_other.csv: the rest, by country, field, count and text.
function writeTables(table) {
  const rows = table.rows();
  const fieldOrder = (f) => (f === 'given' ? 0 : 1);
  const totals = new Map();
  for (const r of rows) {
    const key = `${r.culture}|${r.field}|${r.text}`;
    totals.set(key, (totals.get(key) || 0) + r.count);
  }
  const total = (r) => totals.get(`${r.culture}|${r.field}|${r.text}`);
  const cultured = rows.filter((r) => r.culture > 0);
  cultured.sort(
    (a, b) => a.culture - b.culture || fieldOrder(a.field) - fieldOrder(b.field) || total(b) - total(a) ||
      byText(a.text, b.text) || byText(a.country, b.country),
  );
  const other = rows.filter((r) => r.culture === 0);
  other.sort(
    (a, b) => byText(a.country, b.country) || fieldOrder(a.field) - fieldOrder(b.field) || b.count - a.count ||
      byText(a.text, b.text),
  );
  return {
    names: ['text,field,culture,country,count', ...cultured.map((r) => `${r.text},${r.field},${r.culture},${r.country},${r.count}`)]
      .join('\n') + '\n',
    other: ['text,field,country,count', ...other.map((r) => `${r.text},${r.field},${r.country},${r.count}`)].join('\n') + '\n',
  };
}

function writeNatives(natives) {
  const csvField = (s) => (/[",\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s);
  natives.sort(
    (a, b) => byText(a.country, b.country) || byText(a.field, b.field) || byText(a.text, b.text) ||
      byText(a.native, b.native),
  );
  return ['native,text,field,country', ...natives.map((n) => `${csvField(n.native)},${n.text},${n.field},${n.country}`)]
    .join('\n') + '\n';
}

// held_out.csv: the held-out rows of the dataset, one per country, field,
// native form and romanized spelling, in the dataset's order (forenames,
// then surnames): `country` is the dataset's code (El Salvador's counted
// list under SE, as it is read), `native` its localized form, `spelling` its
// romanized form as written there, `text` that form as the corpus writes it.
function writeHeldOut(held) {
  const csvField = (s) => (/[",\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s);
  const seen = new Set();
  const lines = ['country,field,native,spelling,text'];
  for (const r of held) {
    const native = r.native.normalize('NFC');
    const key = `${r.code}|${r.field}|${native}|${r.spelling}`;
    if (seen.has(key)) continue;
    seen.add(key);
    lines.push(`${r.code},${r.field},${csvField(native)},${csvField(r.spelling)},${r.text}`);
  }
  return lines.join('\n') + '\n';
}

function buildNames(helper, stats) {
  const populations = readPopulations();
  const table = new NameTable();
  const { real, natives, held } = importDataset(helper, populations, table, stats);
  addLists(helper, populations, table, real, [...CULTURES, ...OTHER_PEOPLES], stats);
  for (const [text, sources] of [...table.refused].sort((a, b) => byText(a[0], b[0]))) {
    stats.held.push(`${text} (${[...sources].sort().join(', ')})`);
  }
  stats.heldTexts = new Set(held.map((r) => r.text)).size;
  return { ...writeTables(table), natives: writeNatives(natives), heldOut: writeHeldOut(held) };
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
  const stats = { dropped: [], counts: [], notes: [], misfiled: [], held: [], heldTexts: 0 };
  mkdirSync(args.out, { recursive: true });
  const names = buildNames(helper, stats);
  writeFileSync(join(args.out, 'names.csv'), names.names);
  writeFileSync(join(args.out, 'names_other.csv'), names.other);
  writeFileSync(join(args.out, 'native_names.csv'), names.natives);
  writeFileSync(join(args.out, 'held_out.csv'), names.heldOut);
  writeFileSync(join(args.out, 'org_words.csv'), buildOrgWords(helper));
  writeFileSync(join(args.out, 'org_legal_forms.csv'), buildLegalForms(helper));
  const require = createRequire(import.meta.url);
  const fakerDir = dirname(require.resolve('@faker-js/faker/package.json'));
  copyFileSync(join(fakerDir, 'LICENSE'), join(args.out, 'LICENSE-faker'));
  for (const line of stats.counts) console.log(line);
  for (const line of stats.notes) console.log(line);
  console.log(`held out ${stats.heldTexts} texts of the dataset (held_out.csv)`);
  if (stats.held.length) {
    console.log(`left out ${stats.held.length} held-out texts that our lists or the package also bring:`);
    for (const line of stats.held) console.log(`  ${line}`);
  }
  if (stats.misfiled.length) {
    console.log(`left out ${stats.misfiled.length} package names the dataset shows in the other field:`);
    for (const line of stats.misfiled) console.log(`  ${line}`);
  }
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
