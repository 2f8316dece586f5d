// The player's language, for the game and its pages alike: ?lang=LL, else the first of the
// browser's languages that has a catalogue (the same tag, or its language's: "de-AT" reads
// "de", and "pt" "pt-BR"), else English, the game's own. The build puts the languages it
// has catalogues of in place of the word below.
function qfLanguage() {
  var langs = '@LANGS@'.split(' '), asked = [new URLSearchParams(location.search).get('lang')]
    .concat(navigator.languages || [navigator.language]);
  for (var i = 0; i < asked.length; ++i) {
    var t = String(asked[i] || '').toLowerCase();
    for (var j = 0, l; (l = langs[j]); ++j)
      if (t == l.toLowerCase()) return l;
    if (/^en(-|$)/.test(t)) return 'en';
    for (j = 0; (l = langs[j]); ++j)
      if (t.indexOf(l.toLowerCase() + '-') == 0 || t && t.indexOf('-') < 0 && l.toLowerCase().indexOf(t + '-') == 0) return l;
  }
  return 'en';
}
