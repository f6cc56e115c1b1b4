package kxbench;

// The work both sides of the benchmarks do: trivial members. Those of the
// call benchmark have names that are not among the JDK's own symbols (a name
// such as "value" is already in the JDK's shared archive, which makes a
// by-name lookup of it cheaper than that of a host's own method).
public class Target {
    public static int kxbenchCount = 7;

    private int tally = 0;
    private int value = 1;

    public int kxbenchTally() { return ++tally; }
    public static boolean kxbenchReady() { return true; }

    public int value() { return value; }

    public static boolean flag() { return true; }

    public static int number() { return 7; }

    public static String echo(String text) { return text; }

    // The JVM's option strings, hooks left out, with its class path.
    public static String inputArguments() {
        StringBuilder options = new StringBuilder();
        for (String option :
                java.lang.management.ManagementFactory.getRuntimeMXBean().getInputArguments()) {
            if (!option.equals("vfprintf") && !option.equals("exit")) {
                options.append(option).append('\n');
            }
        }
        return options.append("-Djava.class.path=")
            .append(System.getProperty("java.class.path")).toString();
    }
}
