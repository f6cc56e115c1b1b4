package tour;

// The Java side of the C++ face's tour: native methods that C++ registers.
public class Counter {
    public static native int add(int a, int b);
    public static native String[] words(String text);
    public static native StringBuilder tally(StringBuilder into, String word);

    public static String sumOfWords(String text) {
        int total = 0;
        for (String word : words(text)) total = add(total, word.length());
        return "letters: " + total;
    }

    // The words tallied by the native on a thread that Java starts.
    public static String tallyOnThread(final String text) throws InterruptedException {
        final StringBuilder into = new StringBuilder();
        Thread thread = new Thread(new Runnable() {
            @Override public void run() {
                for (String word : words(text)) tally(into, word);
            }
        });
        thread.start();
        thread.join();
        return "tally: " + into.toString().trim();
    }
}
