package com.tarvel.zyl.pxs.tests;

import static com.tarvel.zyl.pxs.tests.Check.eq;
import static com.tarvel.zyl.pxs.tests.Check.isTrue;
import static com.tarvel.zyl.pxs.tests.Check.raises;
import static com.tarvel.zyl.pxs.tests.Check.test;

import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.OriginalName;
import com.tarvel.zyl.pxs.SearchMatch;
import com.tarvel.zyl.pxs.SearchResults;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * A server-backed datalist through the binding: the fake name server
 * (program named by the system property onomix.fakens) runs as a process
 * of its own and answers from a script, one reply per request, recording
 * every request it receives.
 */
public final class NameServerTests {
    private NameServerTests() {}

    static final String OK = "<QSServerMessage protocol_version='3.2'>\n</QSServerMessage>";
    static final int MANY = 10_000;

    /** The fake name server as a process, on a port of its own choosing. */
    static final class FakeServer implements AutoCloseable {
        final Process process;
        final int port;
        final Path dir;
        final Path record;

        FakeServer(List<String> replies) throws IOException {
            dir = Files.createTempDirectory("onomix_fakens");
            Path script = dir.resolve("script.txt");
            record = dir.resolve("record.txt");
            List<String> lines = new ArrayList<>();
            for (String r : replies) lines.add(r.equals("close") ? r : "reply " + escape(r));
            Files.write(script, lines, StandardCharsets.UTF_8);
            process = new ProcessBuilder(System.getProperty("onomix.fakens"), "--script", script.toString(),
                    "--record", record.toString(), "--lifetime", "300")
                    .redirectError(ProcessBuilder.Redirect.INHERIT).start();
            BufferedReader out = new BufferedReader(
                    new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            String line = out.readLine();
            if (line == null) throw new IOException("fakens printed no port");
            port = Integer.parseInt(line.trim());
        }

        static String escape(String text) {
            return text.replace("\\", "\\\\").replace("\n", "\\n");
        }

        /** The requests received so far, in order. */
        List<String> requests() throws IOException {
            List<String> out = new ArrayList<>();
            if (!Files.exists(record)) return out;
            for (String line : Files.readAllLines(record, StandardCharsets.UTF_8)) {
                String request = line.substring(line.indexOf('\t') + 1);
                out.add(request.replace("\\n", "\n").replace("\\\\", "\\"));
            }
            return out;
        }

        @Override
        public void close() throws IOException {
            process.destroy();
            try {
                if (!process.waitFor(10, TimeUnit.SECONDS)) process.destroyForcibly();
            } catch (InterruptedException e) {
                process.destroyForcibly();
                Thread.currentThread().interrupt();
            }
            try (var files = Files.list(dir)) {
                for (Path p : files.toList()) Files.delete(p);
            }
            Files.delete(dir);
        }
    }

    static String message(String body) {
        return "<QSServerMessage protocol_version='3.2'>\n" + body + "</QSServerMessage>";
    }

    static String storedName(int id, String surname, String givenName) {
        return "<NAME GN='" + givenName + "' SN='" + surname + "' NAME='' NEC='P' CULTURE_SN='1' CULTURE_GN='1' "
                + "NAME_ID='" + id + "' ALT_PARSE='N' IS_REG='N'/>\n";
    }

    static String matchedName(String id, String surname, String givenName, String score) {
        return "<NAME GN='" + givenName + "' SN='" + surname + "' NEC='P' CULTURE_SN='1' CULTURE_GN='1' NAME_ID='"
                + id + "' FULL_NAME_SCORE='" + score + "' GN_SCORE='" + score + "' SN_SCORE='" + score
                + "' ALT_PARSE='N' IS_REG='N'/>\n";
    }

    static String requestType(String request) {
        int at = request.indexOf("request_type='");
        return at < 0 ? "?" : request.substring(at + 14, at + 15);
    }

    /** An embedded datalist "local" of a small list file and a type-2 datalist "remote" on the fake server. */
    static void initialize(DefaultScoringDirector d, Path listFile, int port) {
        String dir = "data/sample/";
        d.initialize(2, true, 0.97, dir + "filter_words.rules:" + dir + "filter_main.rules",
                dir + "compparms_defaults.ini", "", "", "",
                "local$0$$1$1$0$0$???????$$" + listFile + "|1^remote$2$$$$$$$127.0.0.1|" + port + "|1$",
                "", "???????", "", "");
    }

    public static void main(String[] argv) {
        test("add, update, delete, fetch and a merged search through the fake name server", () -> {
            StringBuilder many = new StringBuilder();
            for (int i = 0; i < MANY; i++) many.append(storedName(i, "S" + i, "G" + i));
            StringBuilder manyMatches = new StringBuilder("<REQUEST_ID value='{request_id}'/>\n");
            for (int i = 0; i < MANY; i++) {
                manyMatches.append(matchedName("M" + i, "SMITH", "JOHN", "0." + (50 + i % 50)));
            }
            List<String> script = List.of(OK, OK, OK,
                    message(storedName(7, "PETROV", "IVAN") + "<NAME GN='' SN='' NAME='ACME LTD' NEC='O' "
                            + "NAME_ID='7' ALT_PARSE='Y' IS_REG='N'/>\n"),
                    message(""),
                    message("<REQUEST_ID value='{request_id}'/>\n" + matchedName("R1", "SMITH", "JOHN", "0.95")
                            + matchedName("R2", "SMYTH", "JON", "0.80")),
                    message(many.toString()), message(manyMatches.toString()));
            Path list = Files.createTempFile("onomix_local", ".csv");
            Files.writeString(list, "L1,P,SMITH,JOHN,1,1\nL2,O,ACME TRADING LTD\n");
            try (FakeServer server = new FakeServer(script)) {
                DefaultScoringDirector d = new DefaultScoringDirector();
                initialize(d, list, server.port);
                eq(List.of("local", "remote"), d.datalistNames(), "datalists");

                d.addName("remote", new Name(7, -1, 1, 1, 0, 0, 0, "", "Petrov", "Ivan", "", "", "", "", 0), "7",
                        false);
                raises(RuntimeException.class, "QLMW031E: invalid surname culture code: 25",
                        () -> d.directorAddName("remote", 1, -1, 25, -1, "", "PETROV", "IVAN", "", "", "", "", 0,
                                "8", false));
                d.updateName("remote", "7", Name.person("Petrov", "Ivan Ivanovich"), "7", true);
                d.deleteName("remote", "6");
                List<String> requests = server.requests();
                eq(List.of("A", "U", "D"), requests.stream().map(NameServerTests::requestType).toList(),
                        "requests sent (nothing for the refused addition)");
                isTrue(requests.get(0).contains("NEC='A'"), "category 7 added as 3: " + requests.get(0));
                isTrue(requests.get(1).contains("<RECORD_ID_TO_UPDATE value='7'/>"), "update: " + requests.get(1));
                isTrue(requests.get(2).contains("<RECORD_ID_TO_DELETE value='6'/>"), "delete: " + requests.get(2));

                List<OriginalName> fetched = d.dataFetch("remote", "7");
                eq(List.of(new OriginalName(1, false, false, "IVAN PETROV", "PETROV", "IVAN", 1, 1, "7"),
                        new OriginalName(2, true, false, "ACME LTD", "", "", 0, 0, "7")), fetched, "fetched");
                eq(List.of(), d.dataFetch("remote", "8"), "nothing stored");

                SearchResults r = d.search(-1, Name.person("SMITH", "JOHN"), "local^remote", "", "", "", 1, 0, 50);
                List<String> ids = new ArrayList<>();
                for (SearchMatch m : r.matches()) ids.add(m.datalist() + ":" + m.nameId());
                eq(List.of("local:L1", "remote:R1", "remote:R2"), ids, "merged, best first");
                eq(List.of(95, 80), List.of(r.matches().get(1).nameScore(), r.matches().get(2).nameScore()),
                        "scores of the server");

                // Reports of 10,000 elements stay within JNI's local references.
                List<OriginalName> all = d.dataFetch("remote", "1");
                eq(MANY, all.size(), "names fetched");
                eq(new OriginalName(1, false, false, "G9999 S9999", "S9999", "G9999", 1, 1, "9999"),
                        all.get(MANY - 1), "last name");
                SearchResults big = d.search(-1, Name.person("SMITH", "JOHN"), "remote", "", "", "", 1, 0, 0);
                eq(MANY, big.matches().size(), "matches");
                for (int i = 1; i < MANY; i++) {
                    if (big.matches().get(i - 1).nameScore() < big.matches().get(i).nameScore()) {
                        Check.fail("rank order at " + i);
                    }
                }
                eq(99, big.matches().get(0).nameScore(), "best");
                eq(List.of("A", "U", "D", "G", "G", "S", "G", "S"),
                        server.requests().stream().map(NameServerTests::requestType).toList(), "every request");
                raises(RuntimeException.class, null, () -> d.dataFetch("remote", "9"));
                d.delete();
            } finally {
                Files.delete(list);
            }
        });

        Check.finish();
    }
}
