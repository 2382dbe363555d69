package com.tarvel.zyl.pxs.tests;

import static com.tarvel.zyl.pxs.tests.Check.eq;
import static com.tarvel.zyl.pxs.tests.Check.test;

import com.tarvel.zyl.pxs.CompareData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * Directors of different configurations in one VM, run from the repository
 * root: each answers as a director of its configuration does in a VM of its
 * own, alone. The lone answers come from VMs started for the purpose (this
 * class with the arguments "alone" and the configuration's letter).
 *
 * A: the sample configuration (its defaults file, every script module).
 * B: the sample filter rules and the service tests' defaults file (other
 * Anglo records), no module for Cyrillic, so a Cyrillic name is refused.
 */
public final class DirectorsTests {
    private DirectorsTests() {}

    static void initialize(DefaultScoringDirector d, String configuration) {
        if (configuration.equals("A")) {
            d.initialize(ServiceTests.SAMPLE);
        } else {
            d.initialize(0, true, 0.97, "data/sample/filter_words.rules:data/sample/filter_main.rules",
                    "tests/data/service/compparms_defaults.ini", "", "", "", "", "", "???????", "", "");
        }
    }

    static final String[][] PAIRS = {
        {"SMITH, JON", "Ivan Petrov"},
        {"Dzan Ademovic", "Aleksandar Angelov"},
        {"John Smith", "Jon Smythe"},
        {"Acme Trading Ltd", "ACME TRADERS LIMITED"},
    };

    static List<String> answers(DefaultScoringDirector d) {
        List<String> out = new ArrayList<>();
        for (String[] p : PAIRS) {
            CompareData r = d.compare(d.createName(p[0]), d.createName(p[1]), "", false);
            out.add(p[0] + " | " + p[1] + ": " + r.nameScore() + "/" + r.givenNameScore() + "/" + r.surnameScore());
        }
        try {
            Name n = d.createName("\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432");
            out.add("Cyrillic: " + n.givenName() + " " + n.surname());
        } catch (RuntimeException e) {
            out.add("Cyrillic: " + e.getMessage());
        }
        return out;
    }

    /** The answers of a director of that configuration alone in a VM of its own. */
    static List<String> alone(String configuration) throws Exception {
        List<String> command = new ArrayList<>();
        command.add(System.getProperty("java.home") + File.separator + "bin" + File.separator + "java");
        command.add("-Xcheck:jni");
        command.add("-Donomix.library=" + System.getProperty("onomix.library"));
        command.add("-cp");
        command.add(System.getProperty("java.class.path"));
        command.add(DirectorsTests.class.getName());
        command.add("alone");
        command.add(configuration);
        Process child = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT).start();
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        try (InputStream in = child.getInputStream()) {
            in.transferTo(out);
        }
        eq(0, child.waitFor(), "exit status of the VM of " + configuration + " alone");
        List<String> lines = new ArrayList<>();
        for (String line : out.toString(StandardCharsets.UTF_8).split("\n")) {
            if (!line.isEmpty()) lines.add(line);
        }
        return lines;
    }

    public static void main(String[] argv) throws Exception {
        if (argv.length == 2 && argv[0].equals("alone")) {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initialize(d, argv[1]);
            StringBuilder text = new StringBuilder();
            for (String line : answers(d)) text.append(line).append('\n');
            System.out.write(text.toString().getBytes(StandardCharsets.UTF_8));
            System.out.flush();
            d.delete();
            return;
        }
        // Nothing of this library ran in this VM before the lone answers.
        final List<String> aloneA = alone("A");
        final List<String> aloneB = alone("B");
        test("the two configurations answer differently alone", () -> {
            isDifferent(aloneA, aloneB);
        });
        test("two directors of different configurations side by side answer as each alone", () -> {
            DefaultScoringDirector a = new DefaultScoringDirector();
            initialize(a, "A");
            eq(aloneA, answers(a), "A first");
            DefaultScoringDirector b = new DefaultScoringDirector();
            initialize(b, "B");
            eq(aloneB, answers(b), "B beside A");
            eq(aloneA, answers(a), "A beside B");
            b.delete();
            eq(aloneA, answers(a), "A after B went");
            a.delete();
        });
        test("a director initialised again with a configuration of less answers as that configuration alone", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initialize(d, "A");
            initialize(d, "B");
            eq(aloneB, answers(d), "B after A");
            initialize(d, "A");
            eq(aloneA, answers(d), "A again");
            d.delete();
        });
        Check.finish();
    }

    static void isDifferent(List<String> a, List<String> b) {
        if (a.equals(b)) Check.fail("the same answers: " + a);
        eq(PAIRS.length + 1, a.size(), "answers of A");
        eq(PAIRS.length + 1, b.size(), "answers of B");
    }
}
