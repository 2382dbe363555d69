import com.tarvel.zyl.pxs.CompareData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import java.util.ArrayList;
import java.util.List;

/**
 * Compares name pairs through the Java binding: a director initialised from
 * the sample configuration compares each pair and prints the whole-name,
 * surname and given-name scores (0 to 100).
 *
 * <pre>
 *   CompareNames                          a built-in handful of pairs
 *   CompareNames QUERY DATA ...           the pairs given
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

    static int usage() {
        System.err.println("usage: CompareNames [--strategy NAME] [--config FILE] [QUERY DATA]...");
        System.err.println("  A name is \"org:TEXT\" for an organisation, otherwise a person written");
        System.err.println("  \"SURNAME, GIVEN NAMES\" or \"GIVEN NAMES SURNAME\".");
        return 2;
    }

    static int run(String[] args) {
        String strategy = "";
        String config = "data/sample/onomix.cfg";
        List<String> names = new ArrayList<>();
        for (int i = 0; i < args.length; i++) {
            if (args[i].equals("--strategy") && i + 1 < args.length) {
                strategy = args[++i];
            } else if (args[i].equals("--config") && i + 1 < args.length) {
                config = args[++i];
            } else if (args[i].startsWith("--") || args[i].equals("-h")) {
                return usage();
            } else {
                names.add(args[i]);
            }
        }
        if (names.size() % 2 != 0) return usage();
        List<Pair> pairs = new ArrayList<>();
        for (int i = 0; i < names.size(); i += 2) pairs.add(new Pair(parse(names.get(i)), parse(names.get(i + 1))));
        if (pairs.isEmpty()) pairs = BUILT_IN;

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
