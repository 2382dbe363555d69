import com.tarvel.zyl.pxs.CompareData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.SearchMatch;
import com.tarvel.zyl.pxs.SearchResults;
import java.util.ArrayList;
import java.util.List;

/**
 * Compares name pairs and searches the sample datalist through the Java
 * binding: a director initialised from the sample configuration compares
 * each pair and prints the whole-name, surname and given-name scores (0 to
 * 100), and searches for query names, printing the ranked matches with
 * their scores and datalist.
 *
 * <pre>
 *   CompareNames                          a built-in handful of pairs, then of searches
 *   CompareNames QUERY DATA ...           the pairs given
 *   CompareNames search QUERY ...         searches every configured datalist for the names given
 *   CompareNames --strategy NAME ...      under a configured strategy (Screening, Strict)
 *   CompareNames --config FILE ...        another configuration file
 * </pre>
 *
 * A name written "org:TEXT" is an organisation. Any other name is a person,
 * written "SURNAME, GIVEN NAMES" or "GIVEN NAMES SURNAME" (the last word is
 * the surname). The sample configuration names its files relative to the
 * repository root: run from there (scripts/example --java does).
 */
public final class CompareNames {
    private CompareNames() {}

    record Pair(Name query, Name data) {}

    static final List<Pair> BUILT_IN = List.of(
            new Pair(Name.person("SMITH", "JOHN"), Name.person("SMITH", "JOHN")),
            new Pair(Name.person("SMITH", "JOHN"), Name.person("SMYTH", "JON")),
            new Pair(Name.person("SMITH", "JOHN"), Name.person("GARCIA", "MARIA")),
            new Pair(Name.person("SMITH", "JOHN PAUL"), Name.person("SMITH", "PAUL JOHN")),
            new Pair(Name.person("SMITH", "J"), Name.person("SMITH", "JOHN")),
            new Pair(Name.person("HARRIS", "BILL"), Name.person("HARRIS", "WILLIAM")),
            new Pair(Name.person("BROWN", "DR ROBERT"), Name.person("BROWN", "ROBERT")),
            new Pair(Name.organization("ACME INTERNATIONAL LTD"), Name.organization("ACME INTL LIMITED")),
            new Pair(Name.organization("THE NORTHWIND TRADING COMPANY"), Name.organization("NORTHWIND TRADING CO")),
            new Pair(Name.organization("NORTHWIND TRADING CO"), Name.organization("BLUE RIVER BANK")),
            new Pair(Name.person("\u5f20", "\u4f1f"), Name.person("\u5f35", "\u5049")),
            new Pair(Name.person("\u5f20", "\u4f1f"), Name.person("\u7ae0", "\u8587")));

    // A misspelt surname, given names the other way round, an organisation
    // written out differently; all stored in the sample datalist.
    static final List<Name> SEARCHES = List.of(Name.person("TONGSUK", "SOMCHAI"), Name.person("HUA", "NGOC THANH"),
            Name.organization("LOSKA AND MENSING KG"));

    static Name parse(String text) {
        if (text.startsWith("org:")) return Name.organization(text.substring(4).trim());
        int comma = text.indexOf(',');
        if (comma >= 0) return Name.person(text.substring(0, comma).trim(), text.substring(comma + 1).trim());
        String t = text.trim();
        int space = Math.max(t.lastIndexOf(' '), t.lastIndexOf('\t'));
        if (space < 0) return Name.person(t, "");
        return Name.person(t.substring(space + 1).trim(), t.substring(0, space).trim());
    }

    // A name as the service compared it: transliterated, with its original
    // script after it.
    static String show(Name n) {
        if (n.category() == Name.ORGANIZATION) return n.fullName();
        String s = n.givenName().isEmpty() ? n.surname() : n.givenName() + " " + n.surname();
        if (n.scriptType() == 1) s += " (" + n.originalSurname() + n.originalGivenName() + ")";
        return s;
    }

    // The matches of one name in every configured datalist, best first: the
    // strategy's threshold and count (the default strategy: whatever each
    // list's own thresholds let through, at most 10).
    static void search(DefaultScoringDirector director, Name query, String strategy) {
        String datalists = String.join("^", director.datalistNames());
        SearchResults r = director.search(-1, query, datalists, strategy, 0, strategy.isEmpty() ? 10 : 0, -1);
        System.out.println(show(query) + "  (query " + r.queryId() + ")");
        if (r.matches().isEmpty()) System.out.println("    no match");
        for (SearchMatch m : r.matches()) {
            String scores = m.category() == Name.ORGANIZATION ? "   (organisation)            "
                    : String.format("   given name %3d   surname %3d", m.givenNameScore(), m.surnameScore());
            System.out.printf("    %-8s %-6s whole name %3d%s   %s%s%n", m.datalist(), m.nameId(), m.nameScore(),
                    scores, m.fullName(), m.altParse() ? "  (another reading)" : "");
        }
    }

    static int usage() {
        System.err.println("usage: CompareNames [--strategy NAME] [--config FILE] [QUERY DATA]...");
        System.err.println("       CompareNames [--strategy NAME] [--config FILE] search QUERY...");
        System.err.println("  A name is \"org:TEXT\" for an organisation, otherwise a person written");
        System.err.println("  \"SURNAME, GIVEN NAMES\" or \"GIVEN NAMES SURNAME\".");
        return 2;
    }

    static int run(String[] args) {
        String strategy = "";
        String config = "data/sample/onomix.cfg";
        List<String> names = new ArrayList<>();
        boolean searchOnly = false;
        for (int i = 0; i < args.length; i++) {
            if (args[i].equals("--strategy") && i + 1 < args.length) {
                strategy = args[++i];
            } else if (args[i].equals("--config") && i + 1 < args.length) {
                config = args[++i];
            } else if (args[i].equals("search") && names.isEmpty() && !searchOnly) {
                searchOnly = true;
            } else if (args[i].startsWith("--") || args[i].equals("-h")) {
                return usage();
            } else {
                names.add(args[i]);
            }
        }
        if (searchOnly ? names.isEmpty() : names.size() % 2 != 0) return usage();
        List<Pair> pairs = new ArrayList<>();
        List<Name> searches = new ArrayList<>();
        if (searchOnly) {
            for (String n : names) searches.add(parse(n));
        } else {
            for (int i = 0; i < names.size(); i += 2) {
                pairs.add(new Pair(parse(names.get(i)), parse(names.get(i + 1))));
            }
            if (pairs.isEmpty()) {
                pairs = BUILT_IN;
                searches = SEARCHES;
            }
        }

        DefaultScoringDirector director = new DefaultScoringDirector();
        try {
            director.initialize(config);
            System.out.println("configuration " + config
                    + (strategy.isEmpty() ? ", default strategy" : ", strategy " + strategy) + "\n");
            for (Pair p : pairs) {
                CompareData r = director.compare(p.query(), p.data(), strategy, false);
                System.out.println(show(r.name1()) + "  <->  " + show(r.name2()));
                System.out.printf("  name %3d   surname %3d   given name %3d%n", r.nameScore(), r.surnameScore(),
                        r.givenNameScore());
            }
            if (!searches.isEmpty()) {
                System.out.println((pairs.isEmpty() ? "" : "\n") + "searches of the datalists "
                        + String.join(", ", director.datalistNames()) + "\n");
                for (Name q : searches) search(director, q, strategy);
            }
        } catch (RuntimeException e) {
            System.err.println("CompareNames: " + e.getMessage());
            return 1;
        } finally {
            director.delete();
        }
        return 0;
    }

    public static void main(String[] args) {
        System.exit(run(args));
    }
}
