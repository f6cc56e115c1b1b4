package kxbench;

// The work both sides of the call benchmark do: a trivial instance method.
public class Target {
    private int value = 1;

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
